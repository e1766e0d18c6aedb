#pragma once

// Header-only. How long a test waits for something that is bound to happen:
// an answer from the fake store, work done on a thread, a call handed to the
// main thread. Such a wait returns as soon as the thing has happened, so the
// bound costs nothing while the code works and only decides how soon a fault
// fails its test; it is generous because a machine busy with other builds,
// together with a sanitizer, can slow a single answer by many seconds.

constexpr int CTestSettleMs = 60000;
