/*
 * Serves the global memory calls from malloc, with one process-wide table from handle to record.
 * GlobalAlloc adds a record and GlobalFree takes it out; the calls in between look the handle up
 * and work on the record, all under the table's lock. A fixed block's handle is its data address,
 * so growing it can change the handle, while a moveable block keeps its handle and only its data
 * moves.
 */
#include "platform/kernel/memory.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/kernel/error.h"

namespace {

struct Block {
    void* data;
    // The size last asked for; it can be less than what malloc holds, after a zero-byte request or
    // a shrink.
    SIZE_T size;
    bool moveable;
    // Stays 0 for fixed blocks.
    unsigned lockCount;
};

// Every live block by handle, so that a bad handle is refused instead of freed. A moveable block's
// handle is the address of its record, which no fixed block can share.
class BlockTable {
public:
    std::mutex m_Lock;
    std::unordered_map<const void*, Block*> m_Blocks;

    static BlockTable& Get()
    {
        static BlockTable* const table = new BlockTable;
        return *table;
    }

    // Call with m_Lock held, and keep it while using the record, unless the record is first taken
    // out of the table.
    Block* Find(HGLOBAL handle)
    {
        auto it = m_Blocks.find(handle);
        return it == m_Blocks.end() ? nullptr : it->second;
    }
};

void* AllocateBytes(SIZE_T bytes, bool zero)
{
    // malloc(0) may answer null, which GlobalAlloc would take for failure.
    const SIZE_T size = bytes == 0 ? 1 : bytes;
    return zero ? std::calloc(1, size) : std::malloc(size);
}

HGLOBAL HandleOf(Block* block) { return block->moveable ? static_cast<HGLOBAL>(block) : block->data; }

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes)
{
    auto* block = static_cast<Block*>(std::malloc(sizeof(Block)));
    void* data = AllocateBytes(bytes, (flags & GMEM_ZEROINIT) != 0);
    if (!block || !data) {
        std::free(block);
        std::free(data);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    *block = Block{data, bytes, (flags & GMEM_MOVEABLE) != 0, 0};
    BlockTable& table = BlockTable::Get();
    std::lock_guard<std::mutex> lock(table.m_Lock);
    HGLOBAL handle = HandleOf(block);
    table.m_Blocks.emplace(handle, block);
    return handle;
}

HGLOBAL GlobalFree(HGLOBAL memory)
{
    BlockTable& table = BlockTable::Get();
    Block* block;
    {
        std::lock_guard<std::mutex> lock(table.m_Lock);
        block = table.Find(memory);
        if (!block) {
            SetLastError(ERROR_INVALID_HANDLE);
            return memory;
        }
        // Erased before the data is freed: otherwise another thread could be given the same
        // address by malloc, and its emplace would find the old key and add nothing.
        table.m_Blocks.erase(memory);
    }
    std::free(block->data);
    std::free(block);
    return nullptr;
}

LPVOID GlobalLock(HGLOBAL memory)
{
    BlockTable& table = BlockTable::Get();
    std::lock_guard<std::mutex> lock(table.m_Lock);
    Block* block = table.Find(memory);
    if (!block) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (block->moveable) ++block->lockCount;
    return block->data;
}

BOOL GlobalUnlock(HGLOBAL memory)
{
    BlockTable& table = BlockTable::Get();
    std::lock_guard<std::mutex> lock(table.m_Lock);
    Block* block = table.Find(memory);
    if (!block) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // TRUE means still locked: a count of 2 drops to 1 and answers TRUE, 1 drops to 0 and answers
    // FALSE with ERROR_SUCCESS.
    if (block->lockCount > 0 && --block->lockCount > 0) return TRUE;
    SetLastError(ERROR_SUCCESS);
    return FALSE;
}

SIZE_T GlobalSize(HGLOBAL memory)
{
    BlockTable& table = BlockTable::Get();
    std::lock_guard<std::mutex> lock(table.m_Lock);
    Block* block = table.Find(memory);
    if (!block) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return block->size;
}

HGLOBAL GlobalReAlloc(HGLOBAL memory, SIZE_T bytes, UINT flags)
{
    BlockTable& table = BlockTable::Get();
    std::lock_guard<std::mutex> lock(table.m_Lock);
    Block* block = table.Find(memory);
    if (!block) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if ((flags & GMEM_MODIFY) != 0) return memory;  // only the flags would change; none are kept
    // A locked moveable block refuses any resize, even a smaller one. A fixed block refuses only
    // growth, unless GMEM_MOVEABLE allows its address to change.
    if (block->moveable ? block->lockCount > 0 : (bytes > block->size && (flags & GMEM_MOVEABLE) == 0)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (bytes <= block->size) {
        block->size = bytes;  // shrinks in place
        return memory;
    }
    void* data = std::realloc(block->data, bytes);
    // A failed realloc leaves the old data alone, so the record and handle stay valid.
    if (!data) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Clears only the added bytes: growing 16 to 24 clears 16 to 23.
    if ((flags & GMEM_ZEROINIT) != 0) std::memset(static_cast<char*>(data) + block->size, 0, bytes - block->size);
    block->data = data;
    block->size = bytes;
    if (block->moveable) return memory;
    // Erase comes first, since realloc may answer the same address and erasing last would then
    // drop the new entry.
    table.m_Blocks.erase(memory);
    table.m_Blocks.emplace(data, block);
    return data;
}
