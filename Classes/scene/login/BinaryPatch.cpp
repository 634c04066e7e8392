/*
 * Applies and builds "bcmp" patches. RebuildBinaryFile checks the old data's CRC, the magic and
 * the patch CRC, then walks the block table. For each block it collects insertion and deletion
 * runs from the control bytes and merges them into one ordered edit list. It copies kept old bytes
 * and inserted bytes into out, then overwrites the replacement runs in the finished block. An
 * old-file cursor and a new-file base carry positions from block to block, and the result's CRC is
 * checked last. MakeBinaryPatch writes the one-block form of the same layout, so its output
 * decodes with RebuildBinaryFile.
 */
#include "Classes/scene/login/BinaryPatch.h"

#include <cstdio>
#include <cstring>

#include "Classes/scene/hoverlayer/Crc32AndDirectories.h"
#include "engine/support/CCByteOrder.h"

namespace {

// Writes v as four little-endian bytes at out[at]; the caller must already have sized out to at +
// 4, since indexing does not grow the vector.
void putLe32(std::vector<unsigned char>& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<unsigned char>((v >> (8 * i)) & 0xFF);
}

// A run in one block's control stream: position is the block-relative count L where it starts,
// length the bytes it covers.
struct Edit {
    uint64_t position;
    uint64_t length;
};

// Appends old[from, to) to out after checking the range.
bool copyOld(const unsigned char* old, uint64_t oldLength, uint64_t from, uint64_t to, MyVector<unsigned char>& out)
{
    // An empty range (from == to) is valid and appends nothing; a reversed range or one past
    // oldLength fails before out is grown.
    if (from > to || to > oldLength) return false;
    const size_t at = out.size();
    out.resize(at + (to - from));
    if (to > from) std::memcpy(out.data() + at, old + from, to - from);
    return true;
}

} // namespace

int RebuildBinaryFile(unsigned char* old, unsigned long oldLength, unsigned char* patch, unsigned long patchLength,
                      unsigned oldCrc, unsigned newCrc, MyVector<unsigned char>& out)
{
    // A null old is hashed as zero bytes, so it matches only the CRC of empty data; out is not
    // touched when this check fails.
    if (Crc32Append(0, old, old ? oldLength : 0) != oldCrc) return kRebuildOldCrc;
    out.resize(0);
    if (!patch || patchLength < 4 || std::memcmp(patch, "bcmp", 4) != 0) return kRebuildMagic;
    // The stored CRC at offset 4 covers bytes 8 onward (counts, tables and stream), not the magic
    // or the CRC itself.
    if (patchLength < 8 || Crc32Append(0, patch + 8, patchLength - 8) != engine::readLE32(patch + 4))
        return kRebuildPatchCrc;
    // 18 bytes are the 16-byte header plus the first block's 16-bit d, which is read below as a0
    // even when there are no blocks.
    if (patchLength < 18) return kRebuildMalformed;

    const uint64_t blocks = engine::readLE32(patch + 8);
    const uint64_t wides = engine::readLE32(patch + 12);
    // Block entries of 4 bytes start at 16, wide entries of 8 bytes follow, then the stream; e.g.
    // 1 block and 1 wide entry put the wide table at 20 and the stream at 28.
    const uint64_t wideTable = 16 + 4 * blocks;
    const uint64_t streamStart = wideTable + 8 * wides;
    if (streamStart > patchLength) return kRebuildMalformed;

    // The first block's 16-bit d doubles as the length of the old prefix copied before any block;
    // it is read raw, without the 0xFFFF wide escape.
    const uint64_t a0 = engine::readLE16(patch + 16);
    if (!copyOld(old, oldLength, 0, a0, out)) return kRebuildMalformed;
    // cursor is the next old byte not yet copied or skipped, oldBase the old start of the current
    // block, outBase the new start of the previous block, and streamPos where this block's control
    // bytes begin.
    uint64_t cursor = a0;
    uint64_t oldBase = 0;
    int64_t outBase = 0;
    uint64_t streamPos = streamStart;
    uint64_t wideTaken = 0;

    MyVector<unsigned char> inserted;
    std::vector<Edit> insertions, deletions;
    std::vector<std::pair<uint64_t, int64_t> > edits;

    for (uint64_t k = 0; k < blocks; ++k) {
        uint64_t d = engine::readLE16(patch + 16 + 4 * k);
        uint64_t s = engine::readLE16(patch + 18 + 4 * k);
        // Either field being 0xFFFF makes the block take both d and s from the next wide entry, in
        // block order.
        if (d == 0xFFFF || s == 0xFFFF) {
            if (wideTaken >= wides) return kRebuildMalformed;
            d = engine::readLE32(patch + wideTable + 8 * wideTaken);
            s = engine::readLE32(patch + wideTable + 8 * wideTaken + 4);
            ++wideTaken;
        }
        oldBase += d;
        if (oldBase > oldLength) return kRebuildMalformed;
        // The block's new-file start: the gap between blocks is copied unchanged, so it lies d
        // bytes after outBase, which already includes the previous block's growth.
        const int64_t blockStartOut = outBase + static_cast<int64_t>(d);
        const uint64_t blockEnd = streamPos + s;

        // Control bytes of the block.
        enum { kReplace, kInsert, kDelete } mode = kReplace;
        uint64_t L = 0;
        int64_t growth = 0;
        // firstMarker ends the replacement runs; with no marker, every byte of the block belongs
        // to replacement runs.
        uint64_t firstMarker = blockEnd;
        bool markerSeen = false;
        insertions.clear();
        deletions.clear();
        inserted.resize(0);
        uint64_t pos = streamPos;
        // First pass: only insert and delete runs are collected; replacement runs are stepped over
        // and applied after the block is rebuilt. pos may end past blockEnd when a run's data
        // crosses it, and the next block starts from there.
        while (pos < blockEnd) {
            if (pos >= patchLength) return kRebuildMalformed;
            const unsigned char c = patch[pos];
            if (c == 0) {
                if (!markerSeen) firstMarker = pos, markerSeen = true;
                L = 0;
                // Two zeros are the delete marker; a zero that is the patch's last byte counts as
                // an insert marker.
                if (pos + 1 < patchLength && patch[pos + 1] == 0) {
                    mode = kDelete;
                    pos += 2;
                } else {
                    mode = kInsert;
                    pos += 1;
                }
                continue;
            }
            const uint64_t skip = c >> 4;
            const uint64_t n = c & 0x0F;
            if (mode == kReplace) {
                pos += 1 + n;
            } else if (mode == kInsert) {
                L += skip;
                if (n > 0) {
                    if (pos + 1 + n > patchLength) return kRebuildMalformed;
                    // Insertion positions count old-block bytes plus bytes already inserted, so a
                    // run with skip 0 continues the previous insertion and is merged into it.
                    if (!insertions.empty() && insertions.back().position + insertions.back().length == L)
                        insertions.back().length += n;
                    else
                        insertions.push_back({L, n});
                    const size_t at = inserted.size();
                    inserted.resize(at + n);
                    std::memcpy(inserted.data() + at, patch + pos + 1, n);
                    L += n;
                    growth += static_cast<int64_t>(n);
                }
                pos += 1 + n;
            } else {
                L += skip;
                if (n > 0) {
                    // L does not advance over deleted bytes, so consecutive zero-skip delete runs
                    // share one position and merge into one deletion.
                    if (!deletions.empty() && deletions.back().position == L)
                        deletions.back().length += n;
                    else
                        deletions.push_back({L, n});
                    growth -= static_cast<int64_t>(n);
                }
                pos += 1;
            }
        }
        const uint64_t stop = pos;

        // One edit list: an insertion comes first only when it lies
        // strictly before the next deletion in the new block.
        edits.clear();
        size_t i = 0, j = 0;
        uint64_t dropped = 0;
        // The merge compares an insertion's position, less the bytes deleted before it, with the
        // next deletion's. Example from MakeBinaryPatch for old "abcXYdef" and new "abcQdef":
        // insertion {5,1} and deletion {3,2}. Because 5 is not below 3, the deletion goes first as
        // (3,-2) and dropped becomes 2; the insertion follows as (3,+1).
        while (i < insertions.size() || j < deletions.size()) {
            const bool takeInsertion =
                i < insertions.size() &&
                (j >= deletions.size() || static_cast<int64_t>(insertions[i].position - dropped) <
                                              static_cast<int64_t>(deletions[j].position));
            if (takeInsertion) {
                if (insertions[i].position < dropped) return kRebuildMalformed;
                edits.push_back({insertions[i].position - dropped, static_cast<int64_t>(insertions[i].length)});
                ++i;
            } else {
                edits.push_back({deletions[j].position, -static_cast<int64_t>(deletions[j].length)});
                dropped += deletions[j].length;
                ++j;
            }
        }

        // Each edit copies old bytes up to its position; a deletion then moves cursor past old
        // bytes, an insertion appends the next bytes of inserted. In the example this copies
        // "abc", skips "XY" and appends "Q". prev does not advance past a deletion, and positions
        // must never decrease.
        uint64_t prev = 0;
        size_t insertedAt = 0;
        for (const auto& edit : edits) {
            if (edit.first < prev) return kRebuildMalformed;
            const uint64_t keep = edit.first - prev;
            if (!copyOld(old, oldLength, cursor, cursor + keep, out)) return kRebuildMalformed;
            cursor += keep;
            if (edit.second < 0) {
                cursor += static_cast<uint64_t>(-edit.second);
                if (cursor > oldLength) return kRebuildMalformed;
                prev = edit.first;
            } else {
                const uint64_t e = static_cast<uint64_t>(edit.second);
                if (insertedAt + e > inserted.size()) return kRebuildMalformed;
                const size_t at = out.size();
                out.resize(at + e);
                std::memcpy(out.data() + at, inserted.data() + insertedAt, e);
                insertedAt += e;
                prev = edit.first + e;
            }
        }

        // The rest of the block runs up to the next block's old start, or to the old file's end
        // after the last block. The next block's wide d is only peeked at; its entry is not taken
        // here. In the example this copies "def".
        uint64_t end;
        if (k + 1 == blocks) {
            end = oldLength;
        } else {
            const uint64_t nextD = engine::readLE16(patch + 16 + 4 * (k + 1));
            if (nextD == 0xFFFF) {
                if (wideTaken >= wides) return kRebuildMalformed;
                end = oldBase + engine::readLE32(patch + wideTable + 8 * wideTaken);
            } else {
                end = oldBase + nextD;
            }
        }
        if (!copyOld(old, oldLength, cursor, end, out)) return kRebuildMalformed;
        cursor = end;

        // Replacement runs, over the finished block.
        uint64_t offset = 0;
        for (uint64_t q = streamPos; q < firstMarker;) {
            if (q >= patchLength) return kRebuildMalformed;
            const unsigned char c = patch[q];
            if (c == 0) {
                std::printf("err get flag byte 0\n");
                return kRebuildMalformed;
            }
            const uint64_t n = c & 0x0F;
            offset += c >> 4;
            const int64_t at = blockStartOut + static_cast<int64_t>(offset);
            if (q + 1 + n > patchLength || at < 0 || static_cast<uint64_t>(at) + n > out.size())
                return kRebuildMalformed;
            std::memcpy(out.data() + at, patch + q + 1, n);
            offset += n;
            q += 1 + n;
        }

        // The next block's new start is measured from this block's new start plus its net size
        // change.
        outBase = blockStartOut + growth;
        streamPos = stop;
    }

    // The whole result is checked last; on a mismatch out still holds the bytes built.
    if (Crc32Append(0, out.data(), out.size()) != newCrc) return kRebuildNewCrc;
    return kRebuildOk;
}

namespace {

// Skip bytes up to a position, then the first run flag with its skip; later
// runs follow with no skip.
void appendRuns(std::vector<unsigned char>& s, uint64_t position, const unsigned char* data, size_t length,
                bool withData)
{
    // Skips over 15 are written as runs of skip 15 and length 0, which only move the position.
    while (position > 15) {
        s.push_back(0xF0);
        position -= 15;
    }
    size_t done = 0;
    bool first = true;
    while (done < length) {
        // Each run carries at most 15 bytes; with length 0 only the skip runs are written.
        const size_t n = length - done < 15 ? length - done : 15;
        s.push_back(static_cast<unsigned char>((first ? position : 0) << 4 | n));
        if (withData) s.insert(s.end(), data + done, data + done + n);
        done += n;
        first = false;
    }
}

} // namespace

std::vector<unsigned char> MakeBinaryPatch(const unsigned char* oldData, size_t oldLength,
                                           const unsigned char* newData, size_t newLength)
{
    // head counts equal leading bytes and tail equal trailing bytes of what remains, so head +
    // tail never exceeds either length and removed and added cannot underflow.
    size_t head = 0;
    while (head < oldLength && head < newLength && oldData[head] == newData[head])
        ++head;
    size_t tail = 0;
    while (tail < oldLength - head && tail < newLength - head &&
           oldData[oldLength - 1 - tail] == newData[newLength - 1 - tail])
        ++tail;
    const size_t removed = oldLength - head - tail;
    const size_t added = newLength - head - tail;

    std::vector<unsigned char> stream;
    // The insertion is placed at old position head + removed, after the bytes to delete, and the
    // decoder's merge puts it right after the deletion. Identical inputs give an empty stream.
    if (added > 0) {
        stream.push_back(0); // insert mode
        appendRuns(stream, head + removed, newData + head, added, true);
    }
    if (removed > 0) {
        stream.push_back(0); // delete mode
        stream.push_back(0);
        appendRuns(stream, head, nullptr, removed, false);
    }

    // A stream of 0xFFFF bytes or more does not fit the 16-bit s, so s becomes the escape and one
    // wide entry holds d = 0 and the real length.
    const bool wide = stream.size() >= 0xFFFF;
    std::vector<unsigned char> patch(16 + 4 + (wide ? 8 : 0));
    std::memcpy(patch.data(), "bcmp", 4);
    putLe32(patch, 8, 1);
    putLe32(patch, 12, wide ? 1 : 0);
    // d = 0 in the block table even when escaped: the first block's 16-bit
    // d also says how much of the old file comes before it.
    patch[16] = 0;
    patch[17] = 0;
    const uint32_t s = wide ? 0xFFFF : static_cast<uint32_t>(stream.size());
    patch[18] = static_cast<unsigned char>(s & 0xFF);
    patch[19] = static_cast<unsigned char>(s >> 8);
    if (wide) {
        putLe32(patch, 20, 0);
        putLe32(patch, 24, static_cast<uint32_t>(stream.size()));
    }
    patch.insert(patch.end(), stream.begin(), stream.end());
    // The CRC is written last, over every byte from offset 8 including the stream.
    putLe32(patch, 4, Crc32Append(0, patch.data() + 8, patch.size() - 8));
    return patch;
}
