// Which of some files the emulator has mapped holds the bytes at a host
// address, and at which offset in the file: the plug-ins of this folder ask
// it for the first instruction of each translated block (the program maps
// its libraries after it starts, so the mappings are read again whenever an
// address is in none of them).

#ifndef QM_BENCH_QEMU_MAPPED_FILES_H
#define QM_BENCH_QEMU_MAPPED_FILES_H

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#define MAPPED_FILES 8
#define MAPPINGS 64

typedef struct {
    const char* files[MAPPED_FILES]; // full paths, as /proc/self/maps shows them
    int fileCount;
    struct {
        uintptr_t start, end;
        unsigned long offset;
        int file;
    } mappings[MAPPINGS];
    int mappingCount;
} MappedFiles;

static void ReadMappings(MappedFiles* files)
{
    FILE* maps = fopen("/proc/self/maps", "r");
    if (!maps)
        return;
    files->mappingCount = 0;
    char line[1024];
    while (fgets(line, sizeof line, maps) && files->mappingCount < MAPPINGS) {
        unsigned long start, end, offset;
        char path[768] = "";
        if (sscanf(line, "%lx-%lx %*s %lx %*s %*s %767s", &start, &end, &offset, path) != 4)
            continue;
        for (int f = 0; f < files->fileCount; ++f)
            if (strcmp(path, files->files[f]) == 0) {
                files->mappings[files->mappingCount].start = start;
                files->mappings[files->mappingCount].end = end;
                files->mappings[files->mappingCount].offset = offset;
                files->mappings[files->mappingCount].file = f;
                ++files->mappingCount;
            }
    }
    fclose(maps);
}

// The file's index and the offset in it, or -1.
static int FindMappedFile(MappedFiles* files, uintptr_t host, unsigned long* offset)
{
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < files->mappingCount; ++i)
            if (host >= files->mappings[i].start && host < files->mappings[i].end) {
                *offset = files->mappings[i].offset + (host - files->mappings[i].start);
                return files->mappings[i].file;
            }
        if (pass == 0)
            ReadMappings(files);
    }
    return -1;
}

#endif
