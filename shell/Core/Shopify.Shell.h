#pragma once

// The shell layer's class registrations, made by the program's main before
// TCore::Run: the application environment and the cache database module.
// Registration is explicit because static initialisers inside static
// libraries are dropped by the linker.

void registerShellClasses();
