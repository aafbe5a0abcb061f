// A registering library for tests: both calls give BREVLIN_RESULT.
extern "C" __attribute__((visibility("default"))) int DllRegisterServer()
{
    return BREVLIN_RESULT;
}

extern "C" __attribute__((visibility("default"))) int DllUnregisterServer()
{
    return BREVLIN_RESULT;
}
