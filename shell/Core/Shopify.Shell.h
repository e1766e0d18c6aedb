#pragma once

// The shell layer's class registrations, made by the program's main before
// TCore::Run: the control kit, the shell's controls, the application
// environment, the statistics tracker, the styles module and the splash, the
// cache database module, the toast display, the grid thumbnail manager, the
// window chrome and the settings pages made by name.
// Registration is explicit because static initialisers inside static
// libraries are dropped by the linker.

void registerShellClasses();
