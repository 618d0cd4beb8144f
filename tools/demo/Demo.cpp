// Demo of the core until the plug-in can render: prints what the build is.
#include <cstdio>

int main()
{
    std::printf("Quillmere core, 32-bit x86 build (pointer size %u bytes)\n",
                static_cast<unsigned>(sizeof(void*)));
    return 0;
}
