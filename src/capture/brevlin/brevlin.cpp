// The library that registers the capture program's context-menu entry. On this system the
// entry is the registry key the main program writes and the embedded browser reads, so there
// is nothing further to register: both calls report success.

extern "C" __attribute__((visibility("default"))) int DllRegisterServer()
{
    return 0;
}

extern "C" __attribute__((visibility("default"))) int DllUnregisterServer()
{
    return 0;
}
