// These tests load Mesa's GL driver, which keeps allocations (some from modules it unloads again)
// that LeakSanitizer reports and cannot be told to ignore. Address and undefined-behaviour
// checks stay on; only the leak report at exit is off, and only in this test program.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
