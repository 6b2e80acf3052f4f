// A module that the tests read the version record of.
extern "C" __attribute__((visibility("default"))) int ZkVersionModuleAnswer()
{
    return 42;
}
