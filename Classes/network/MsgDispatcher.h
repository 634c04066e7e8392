#pragma once

// The inbound message dispatcher: every frame the game server sends becomes
// one received message (MsgData) and goes, on the main thread, to the objects
// that registered a handler for its message id, then to the scripts.
//
// Frame layout (one WebSocket message is one frame):
//   byte 0      flag: 1 = the rest is one snappy-compressed block,
//               anything else = the rest is stored as it is
//   bytes 1..   the payload: the message id as a packed unsigned integer,
//               then the packed fields of the message body
//
// Handling of one frame (OnMessage):
//   1. the flag byte is taken off and a compressed payload is uncompressed;
//      an invalid snappy block, or one that claims more than
//      kMaxPayloadBytes, is logged and dropped;
//   2. the id is read; an empty payload, an unreadable id or an id of 105 or
//      more is logged and dropped;
//   3. while the dispatcher is paused the message waits in the pause queue
//      (Resume replays the queue in arrival order);
//   4. otherwise the handlers registered for the id run in list order until
//      one sets the handled flag; then the script hook onMsgComing sees the
//      message whether or not a handler ran; then objects that unregistered
//      during the dispatch are removed.
// OnMessage(null, 0) is the local notice that the connection closed: it is
// dispatched as id 0 with no payload.
//
// A handler that throws (GetMsg on a malformed body or for the wrong class)
// is logged; the message is dropped for that handler, and the remaining
// handlers and the script hook still run. Nothing escapes the dispatch.
//
// Registering and unregistering are safe from inside a handler: an entry
// appended to the list being walked is reached in the same dispatch, and an
// object that unregisters keeps the entries of the slot being walked (and a
// reference, so it stays alive) until the dispatch ends.
//
// Main thread only; no locks.

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "Classes/protocol/ProtocolBase.h"

namespace engine {
class CCObject;
}

class MsgDispatcher {
public:
    // Message ids 0 to 104 have handler slots.
    static const unsigned int kMsgSlotCount = 105;
    // Largest payload a compressed frame may uncompress to.
    static const unsigned long kMaxPayloadBytes = 8ul * 1024 * 1024;

    // The mix-in of classes whose objects register message handlers.
    class MsgDelegate {
    public:
        // One received message. Handlers use it only during their call: the
        // dispatcher reuses it for the next frame.
        class MsgData {
        public:
            // Something a handler attaches to the message (for example a
            // decoded message, so later handlers need not decode again); it
            // is destroyed with the message's data.
            using Attachment = protocol::ProtocolBase;

            // Decodes the body into msg, starting each time at the body start
            // (the read cursor is left behind the decoded fields). Throws
            // std::invalid_argument "find error msg type in msg decoding"
            // when the message's id is not msg's, and "unpack msg fail" when
            // the body does not decode.
            template <class T>
            void GetMsg(T& msg)
            {
                if (m_id != msg.msgId)
                    protocol::throwWrongMessageId(msg.msgId, m_id);
                m_readPos = m_bodyStart;
                int rc = msg.Unpack(m_payload, m_length, &m_readPos);
                if (rc != 0)
                    protocol::throwUnpackFailed(m_id, rc, m_readPos, m_length);
            }

            unsigned int GetMsgId() const { return m_id; }
            // The payload (the frame without its flag byte, uncompressed);
            // null for the close notice.
            const char* GetData() const { return m_payload; }
            unsigned long GetLength() const { return m_length; }
            // The position right after the packed id.
            unsigned long GetBodyStart() const { return m_bodyStart; }
            // Where the last GetMsg stopped; handlers that read further
            // values straight from the body advance it themselves.
            unsigned long& ReadPos() { return m_readPos; }

            // Stops the remaining handlers of this message.
            void SetHandled() { m_handled = true; }
            bool IsHandled() const { return m_handled; }

            // Takes ownership of the object (replacing a previous one).
            void Attach(Attachment* object);
            Attachment* GetAttached() const { return m_attached.get(); }

            // Drops one reference and returns the count left; at zero the
            // data and the MsgData itself are freed. A count already at 0
            // stays 0 and nothing is freed.
            int Release();
            // Frees the attached object and the payload.
            void ReleaseData();

            int GetRefCount() const { return m_refCount; }

        private:
            friend class ::MsgDispatcher;
            MsgData() = default;
            ~MsgData();
            MsgData(const MsgData&) = delete;
            MsgData& operator=(const MsgData&) = delete;

            // Takes ownership of the payload (new[]-allocated, may be null).
            void Fill(char* payload, unsigned long length, unsigned long bodyStart, unsigned int id);

            std::unique_ptr<Attachment> m_attached;
            char* m_payload = nullptr;
            unsigned long m_length = 0;
            unsigned long m_bodyStart = 0;
            unsigned long m_readPos = 0;
            unsigned int m_id = 0;
            int m_refCount = 0;
            bool m_handled = false;
        };
    };

    using MsgData = MsgDelegate::MsgData;
    typedef void (engine::CCObject::*MsgHandler)(MsgData&);

    struct HandlerEntry {
        engine::CCObject* target;
        MsgHandler handler;
    };
    typedef std::list<HandlerEntry> HandlerList;

    MsgDispatcher();
    // Frees the spare message and every message still queued.
    ~MsgDispatcher();
    MsgDispatcher(const MsgDispatcher&) = delete;
    MsgDispatcher& operator=(const MsgDispatcher&) = delete;

    // Registers the pair for the id, at the end of the list (append) or at
    // its front. Ids above 104 are ignored; a pair already registered for the
    // id is not added again. The target is not retained.
    void RegMsgDelegate(unsigned int id, engine::CCObject* target, MsgHandler handler, bool append = true);
    // Null for an id above 104; otherwise the slot's list, with position at
    // the matching entry or at the list's end.
    HandlerList* FindMsgDelegate(unsigned int id, engine::CCObject* target, MsgHandler handler,
                                 HandlerList::iterator& position);
    // Removes every entry of the target from every slot (deferred for the
    // slot being dispatched, see above).
    void UnregAllMsgDelegate(engine::CCObject* target);

    // Takes ownership of one received frame (allocated with new char[]) and
    // dispatches or queues it; (null, 0) is the close notice.
    void OnMessage(void* frame, unsigned long length);
    // Runs the handlers of one message, then the script hook, then the
    // deferred removals.
    void ProcMsgData(MsgData& data);

    // From now on every message waits in the pause queue until Resume.
    void Pause() { m_paused = true; }
    bool IsPaused() const { return m_paused; }
    // Dispatches every queued message in arrival order (also those that
    // arrive during the replay), then clears the pause flag.
    void Resume();
    size_t GetQueuedCount() const { return m_queue.size(); }

    // The id whose handlers are running, -1 when no dispatch runs.
    int GetCurrentId() const { return m_activeIds.empty() ? -1 : m_activeIds.back(); }

private:
    bool isActiveSlot(unsigned int id) const;
    void runDeferredRemovals();

    HandlerList m_slots[kMsgSlotCount];
    std::list<MsgData*> m_queue;
    MsgData* m_spare = nullptr;
    bool m_paused = false;
    // Ids being dispatched, innermost last (a handler may cause a nested
    // dispatch, for example by closing the connection).
    std::vector<int> m_activeIds;
    std::vector<engine::CCObject*> m_deferred;
};

// Cast a handler of a CCObject subclass to the dispatcher's handler type.
#define msgdispatch_selector(_SELECTOR) static_cast<MsgDispatcher::MsgHandler>(&_SELECTOR)

// Turns a received frame into its payload. Frees the frame and returns a
// buffer (new char[]) holding the payload, whose length goes to
// *payloadLength: for flag 1 the uncompressed snappy block, otherwise the
// bytes after the flag. A null frame or a zero length is returned unchanged
// (*payloadLength stays as the caller preset it). An invalid snappy block or
// one larger than maxPayload is logged, the frame freed and null returned.
class SnappyClass {
public:
    static char* Decompress(char* frame, unsigned long length, unsigned long* payloadLength,
                            unsigned long maxPayload = MsgDispatcher::kMaxPayloadBytes);
};

// The application's dispatcher (the one the server link feeds); null before
// it exists.
MsgDispatcher* GetMsgDispatcher();
