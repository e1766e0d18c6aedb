#pragma once

// The store screens layer's registrations, made by the program's main after
// the shell's (registerShellClasses) and before TCore::Run: the grid column
// styles "ColumnStatus" and "ColumnThumb", the looks of the image list items,
// the thumbnails' placeholder pictures, and the text alignment of the
// property grid's edit rows, and the inventory frames (made by name).
// Calling it again changes nothing. Main thread only.
// Registration is explicit because static initialisers inside static
// libraries are dropped by the linker.

void registerStoreScreens();
