#pragma once

// The store screens layer's registrations, made by the program's main after
// the shell's (registerShellClasses) and before TCore::Run: the grid column
// styles "ColumnStatus" and "ColumnThumb", the looks of the image list items,
// the thumbnails' placeholder pictures, the text alignment of the
// property grid's edit rows, the looks of the glyph buttons of the filter
// panels and bars, the product detail frames and the inventory frames (made
// by name), the look of the option name's edit, the locations screen with
// its detail frames, the GraphQL console, the products screen with its
// variants frame, and the collections screen with its detail frames (made by
// name). Calling it again changes nothing. Main thread only.
// Registration is explicit because static initialisers inside static
// libraries are dropped by the linker.

void registerStoreScreens();
