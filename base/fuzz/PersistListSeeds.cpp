// Writes a few well-formed persisted streams as the fuzzer's seed corpus
// into the first folder and empties the second (the fuzzer's work corpus).

#include "zkbase/PersistHandle.h"
#include "zkbase/PersistList.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

bool Write(const std::filesystem::path& path, CPersistStorage& storage)
{
    ULONG size = 0;
    UCHAR* data = storage.GetData(size);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    // A stream of size 0 skips fwrite and counts as written, leaving an empty file.
    bool ok = size == 0 || std::fwrite(data, 1, size, file) == size;
    // The close comes before the test of ok, so the file is closed even after a short write, and a
    // failed flush at close also answers false.
    return std::fclose(file) == 0 && ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <seed folder> <work folder>\n", argv[0]);
        return 2;
    }
    std::error_code error;
    std::filesystem::path seeds = argv[1];
    std::filesystem::path work = argv[2];
    // Both folders must go first: create_directories answers false for a folder that already
    // exists, so a leftover one would end the run with 1 below.
    std::filesystem::remove_all(seeds, error);
    std::filesystem::remove_all(work, error);
    if (!std::filesystem::create_directories(seeds, error) || !std::filesystem::create_directories(work, error)) {
        std::fprintf(stderr, "cannot create the corpus folders\n");
        return 1;
    }

    CPersistList empty(true);
    CPersistList flat(true);
    for (int i = 0; i < 3; ++i) {
        auto* handle = new CPersistHandle();
        // The texts are empty for i = 0, seven 'b' for 1 and fourteen 'c' for 2.
        std::string text(static_cast<size_t>(i * 7), static_cast<char>('a' + i));
        handle->SetData(text.data(), static_cast<ULONG>(text.size()));
        flat.Add(handle);
    }
    CPersistList tree(true);
    // Clones go into the tree because flat and empty are locals that also serve as seeds
    // themselves.
    tree.Add(flat.Clone());
    tree.Add(new CPersistHandle());
    auto* inner = new CPersistList(true);
    inner->Add(empty.Clone());
    inner->Add(flat.Clone());
    tree.Add(inner);

    struct Seed {
        const char* name;
        CPersistObject* object;
        bool typed;
    };
    // Untyped seeds suit the fuzz target's direct list Load, typed ones its LoadComplete; the flat
    // list is saved typed only inside the tree.
    const Seed list[] = {
        {"empty", &empty, false}, {"flat", &flat, false}, {"tree", &tree, false},
        {"empty_typed", &empty, true}, {"tree_typed", &tree, true},
    };
    for (const Seed& seed : list) {
        CPersistStorage storage;
        if (seed.typed)
            seed.object->SaveComplete(storage);
        else
            seed.object->Save(storage);
        if (!Write(seeds / seed.name, storage)) {
            std::fprintf(stderr, "cannot write seed %s\n", seed.name);
            return 1;
        }
    }
    return 0;
}
