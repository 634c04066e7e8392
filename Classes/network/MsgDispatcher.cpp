/*
 * Turns raw server frames into dispatched messages. OnMessage strips or uncompresses the payload
 * through SnappyClass::Decompress, reads the packed id and fills a MsgData. While the dispatcher
 * is paused the MsgData is queued; otherwise it goes to ProcMsgData, which walks the slot's
 * handler list and then calls the script hook. m_activeIds tracks nested dispatches.
 * UnregAllMsgDelegate defers removals from an active slot into m_deferred, which
 * runDeferredRemovals applies once the outermost dispatch ends. MsgData lifetime follows a manual
 * reference count, with one instance kept as a reusable spare.
 */
#include "Classes/network/MsgDispatcher.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include <snappy-c.h>

#include "Classes/network/NetServices.h"
#include "engine/base/CCObject.h"
#include "engine/platform/CCCommon.h"
#include "libmp/mp_packer.h"

// --- SnappyClass -----------------------------------------------------------------

char* SnappyClass::Decompress(char* frame, unsigned long length, unsigned long* payloadLength,
                              unsigned long maxPayload)
{
    if (!frame || length == 0)
        return frame;

    if (static_cast<unsigned char>(frame[0]) != 1) {
        // Stored as it is: move the payload over the flag byte and hand the
        // same buffer on.
        std::memmove(frame, frame + 1, length - 1);
        *payloadLength = length - 1;
        return frame;
    }

    const char* block = frame + 1;
    const size_t blockLength = length - 1;
    size_t uncompressed = 0;
    if (snappy_uncompressed_length(block, blockLength, &uncompressed) != SNAPPY_OK) {
        engine::CCLog("MsgDispatcher: dropped a compressed frame of %lu bytes: its snappy header is invalid",
                      length);
        delete[] frame;
        return nullptr;
    }
    // Checked before allocating, so a small frame cannot make the client allocate whatever size
    // its header claims.
    if (uncompressed > maxPayload) {
        engine::CCLog("MsgDispatcher: dropped a compressed frame of %lu bytes: it claims %zu bytes uncompressed, "
                      "more than the limit of %lu",
                      length, uncompressed, maxPayload);
        delete[] frame;
        return nullptr;
    }
    // An empty block still gets a buffer, so a non-null result always means
    // "a payload" (which the id check then refuses).
    char* payload = new char[uncompressed ? uncompressed : 1];
    size_t produced = uncompressed;
    // A block that uncompresses to fewer bytes than its header claimed is refused too, so the
    // payload length always matches what was written.
    if (snappy_uncompress(block, blockLength, payload, &produced) != SNAPPY_OK || produced != uncompressed) {
        engine::CCLog("MsgDispatcher: dropped a compressed frame of %lu bytes: its snappy block is corrupt",
                      length);
        delete[] payload;
        delete[] frame;
        return nullptr;
    }
    delete[] frame;
    *payloadLength = uncompressed;
    return payload;
}

// --- MsgData -------------------------------------------------------------------------

MsgDispatcher::MsgDelegate::MsgData::~MsgData()
{
    ReleaseData();
}

void MsgDispatcher::MsgData::Attach(Attachment* object)
{
    m_attached.reset(object);
}

void MsgDispatcher::MsgData::ReleaseData()
{
    m_attached.reset();
    delete[] m_payload;
    m_payload = nullptr;
}

int MsgDispatcher::MsgData::Release()
{
    if (m_refCount <= 0)
        return 0;
    if (--m_refCount == 0) {
        // Every MsgData comes from new in OnMessage, which this delete relies on; the object must
        // not be touched after a zero return.
        delete this;
        return 0;
    }
    return m_refCount;
}

void MsgDispatcher::MsgData::Fill(char* payload, unsigned long length, unsigned long bodyStart, unsigned int id)
{
    // Freeing first is what lets the spare be refilled: the previous frame's payload and
    // attachment go before the new ones are taken over.
    ReleaseData();
    m_payload = payload;
    m_length = length;
    m_bodyStart = bodyStart;
    m_readPos = bodyStart;
    m_id = id;
    m_refCount = 1;
    m_handled = false;
}

// --- MsgDispatcher -------------------------------------------------------------------

MsgDispatcher::MsgDispatcher() = default;

MsgDispatcher::~MsgDispatcher()
{
    for (MsgData* data : m_queue)
        delete data;
    m_queue.clear();
    delete m_spare;
    m_spare = nullptr;
    // Each deferred entry carries one retain taken in UnregAllMsgDelegate; this balances it
    // without doing the removal.
    for (engine::CCObject* object : m_deferred)
        object->release();
    m_deferred.clear();
}

void MsgDispatcher::RegMsgDelegate(unsigned int id, engine::CCObject* target, MsgHandler handler, bool append)
{
    HandlerList::iterator position;
    HandlerList* list = FindMsgDelegate(id, target, handler, position);
    // Null means the id is out of range; a position short of the end means the same target and
    // handler pair is already registered.
    if (!list || position != list->end())
        return;
    if (append)
        list->push_back(HandlerEntry{target, handler});
    else
        list->push_front(HandlerEntry{target, handler});
}

MsgDispatcher::HandlerList* MsgDispatcher::FindMsgDelegate(unsigned int id, engine::CCObject* target,
                                                           MsgHandler handler, HandlerList::iterator& position)
{
    if (id >= kMsgSlotCount)
        return nullptr;
    HandlerList& list = m_slots[id];
    position = std::find_if(list.begin(), list.end(), [&](const HandlerEntry& e) {
        return e.target == target && e.handler == handler;
    });
    return &list;
}

bool MsgDispatcher::isActiveSlot(unsigned int id) const
{
    return std::find(m_activeIds.begin(), m_activeIds.end(), static_cast<int>(id)) != m_activeIds.end();
}

void MsgDispatcher::UnregAllMsgDelegate(engine::CCObject* target)
{
    bool deferred = false;
    for (unsigned int i = 0; i < kMsgSlotCount; ++i) {
        if (isActiveSlot(i)) {
            // The list is being walked: leave it alone and finish the job
            // when the dispatch ends, keeping the object alive till then.
            if (!deferred) {
                // Retained and pushed at most once per call, however many slots are active; a
                // second call during the same dispatch adds another retain and another entry.
                target->retain();
                m_deferred.push_back(target);
                deferred = true;
            }
            continue;
        }
        m_slots[i].remove_if([target](const HandlerEntry& e) { return e.target == target; });
    }
}

void MsgDispatcher::OnMessage(void* frame, unsigned long length)
{
    char* payload = nullptr;
    unsigned long payloadLength = 0;
    unsigned long bodyStart = 0;
    unsigned int id = 0;

    if (frame) {
        payloadLength = length;
        payload = SnappyClass::Decompress(static_cast<char*>(frame), length, &payloadLength);
        if (!payload)
            return; // logged by Decompress
        // Example: a one-byte frame with flag 0 leaves payloadLength 0 and is dropped here. A
        // non-null frame with length 0 comes back from Decompress unchanged and is freed as the
        // payload.
        if (length == 0 || payloadLength == 0) {
            engine::CCLog("MsgDispatcher: dropped a frame of %lu bytes with no message in it", length);
            delete[] payload;
            return;
        }
        uint32_t pos = 0;
        uint64_t id64 = 0;
        const uint32_t readable = payloadLength > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(payloadLength);
        if (mp_unpack_uint64(payload, readable, &pos, &id64) != 0) {
            engine::CCLog("MsgDispatcher: dropped a frame of %lu bytes whose message id cannot be read "
                          "(first byte 0x%02X)",
                          payloadLength, static_cast<unsigned char>(payload[0]));
            delete[] payload;
            return;
        }
        if (id64 >= kMsgSlotCount) {
            engine::CCLog("MsgDispatcher: dropped a message with id %llu: ids go up to %u", 
                          static_cast<unsigned long long>(id64), kMsgSlotCount - 1);
            delete[] payload;
            return;
        }
        id = static_cast<unsigned int>(id64);
        bodyStart = pos;
    }

    // The spare is reused unless a dispatch further up the stack is still
    // using it.
    MsgData* data = nullptr;
    bool isSpare = false;
    // A spare at count 1 is idle; during its own dispatch its count is 2. A nested OnMessage, such
    // as the close notice raised from a handler, therefore falls to the last branch and gets a
    // fresh MsgData.
    if (m_spare && m_spare->m_refCount == 1) {
        data = m_spare;
        isSpare = true;
    } else if (!m_spare) {
        data = new MsgData;
        m_spare = data;
        isSpare = true;
    } else {
        data = new MsgData;
    }
    data->Fill(payload, payloadLength, bodyStart, id);

    if (m_paused) {
        m_queue.push_back(data);
        // A queued spare now belongs to the queue, so the next frame creates a new spare rather
        // than refilling a queued message.
        if (isSpare)
            m_spare = nullptr;
        return;
    }

    if (isSpare) {
        data->m_refCount = 2;
        ProcMsgData(*data);
        data->Release(); // back to 1: it stays the spare
    } else {
        ProcMsgData(*data);
        data->Release(); // freed
    }
}

void MsgDispatcher::ProcMsgData(MsgData& data)
{
    const unsigned int id = data.m_id;
    m_activeIds.push_back(static_cast<int>(id));

    if (id < kMsgSlotCount) {
        HandlerList& list = m_slots[id];
        // List iterators survive push_back and push_front, and removals from this slot are
        // deferred while it is active, so the walk stays valid when handlers register or
        // unregister.
        for (auto it = list.begin(); it != list.end(); ++it) {
            engine::CCObject* target = it->target;
            MsgHandler handler = it->handler;
            try {
                (target->*handler)(data);
            } catch (const std::exception& e) {
                engine::CCLog("MsgDispatcher: a handler of message id %u failed (%s); the message is dropped "
                              "for that handler",
                              id, e.what());
            } catch (...) {
                engine::CCLog("MsgDispatcher: a handler of message id %u failed; the message is dropped for that "
                              "handler",
                              id);
            }
            // Checked after the catch too, so a handler that sets the flag and then throws still
            // stops the remaining handlers.
            if (data.m_handled)
                break;
        }
    }

    try {
        onMsgComing(id, data.m_payload, data.m_length, data.m_bodyStart);
    } catch (const std::exception& e) {
        engine::CCLog("MsgDispatcher: the script hook failed on message id %u (%s)", id, e.what());
    } catch (...) {
        engine::CCLog("MsgDispatcher: the script hook failed on message id %u", id);
    }

    m_activeIds.pop_back();
    // Only the outermost dispatch applies removals, since an inner one ending leaves the outer
    // slot still being walked.
    if (m_activeIds.empty())
        runDeferredRemovals();
}

void MsgDispatcher::runDeferredRemovals()
{
    // Swapped out first so UnregAllMsgDelegate does not add to the list being read. With no
    // dispatch active it removes entries at once and defers nothing, so the loop ends after one
    // pass.
    while (!m_deferred.empty()) {
        std::vector<engine::CCObject*> pending;
        pending.swap(m_deferred);
        for (engine::CCObject* object : pending) {
            UnregAllMsgDelegate(object);
            object->release();
        }
    }
}

void MsgDispatcher::Resume()
{
    // The pause flag stays set during the replay, so frames arriving from handlers are queued
    // behind the rest and replayed in order by this same loop.
    while (!m_queue.empty()) {
        MsgData* data = m_queue.front();
        m_queue.pop_front();
        ProcMsgData(*data);
        data->Release(); // count 1 to 0: freed
    }
    m_paused = false;
}
