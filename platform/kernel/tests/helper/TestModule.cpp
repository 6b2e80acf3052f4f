// A module that the kernel's tests load by name.
extern "C" __attribute__((visibility("default"))) int PlatkTestAnswer()
{
    return 42;
}
