/*
 * Connects signals to receiver objects and keeps both sides' records in step, so that when either
 * is destroyed the other drops its pointer to it. A signal owns its connections, and each receiver
 * holds the set of signals connected to it. Connect fills both records, Emit calls through a
 * snapshot of the connections, and copying a receiver clones those made to the original. A signal
 * missing from the set would go on calling a dead receiver.
 */
#pragma once

#include "core/object/BaseCounted.h"
#include "core/object/IntrusivePtr.h"

#include <algorithm>
#include <set>
#include <vector>

// Signals with one long argument and the receivers connected to them; one thread, so no locks.
namespace sigslot {

class has_slots;

class _connection_base1 : public Object {
public:
    virtual has_slots* GetReceiver() const = 0;
    virtual void Emit(long value) = 0;
    virtual IntrusivePtr<_connection_base1> CloneFor(has_slots* receiver) const = 0;

    // Set once the receiver is gone, so that an emission under way skips it.
    bool dropped { false };
};

template<class Receiver>
class _connection1 : public _connection_base1 {
public:
    using Method = void (Receiver::*)(long);

    // The receiver may still be under construction (a copy being connected): it is cast only when called.
    _connection1(has_slots* receiver, Method method)
        : m_receiver(receiver)
        , m_method(method)
    {
    }

    has_slots* GetReceiver() const override { return m_receiver; }
    void Emit(long value) override { (static_cast<Receiver*>(m_receiver)->*m_method)(value); }
    IntrusivePtr<_connection_base1> CloneFor(has_slots* receiver) const override
    {
        return MakeCounted<_connection1>(receiver, m_method);
    }

private:
    has_slots* m_receiver;
    Method m_method;
};

class _signal_base1 {
public:
    _signal_base1() = default;
    _signal_base1(const _signal_base1&) = delete;
    _signal_base1& operator=(const _signal_base1&) = delete;
    virtual ~_signal_base1() { DisconnectAll(); }

    void DropReceiver(has_slots* receiver);
    void CopyReceiver(has_slots* oldReceiver, has_slots* newReceiver);
    void DisconnectAll();

    size_t GetConnectionCount() const { return m_connections.size(); }

protected:
    std::vector<IntrusivePtr<_connection_base1>> m_connections;
};

class has_slots {
public:
    has_slots() = default;
    // A copy is connected wherever the original is.
    has_slots(const has_slots& other)
        : m_senders(other.m_senders)
    {
        // m_senders is already copied, so each signal only has to clone its connections. It merely
        // compares the old pointer, hence the const_cast.
        for (_signal_base1* sender : m_senders)
            sender->CopyReceiver(const_cast<has_slots*>(&other), this);
    }
    has_slots& operator=(const has_slots&) = delete;
    virtual ~has_slots() { DisconnectAll(); }

    void DisconnectAll()
    {
        std::set<_signal_base1*> senders;
        // The set is emptied before the signals are told, so a later call, such as the
        // destructor's, finds nothing to do.
        senders.swap(m_senders);
        for (_signal_base1* sender : senders)
            sender->DropReceiver(this);
    }

private:
    friend class _signal_base1;
    friend class signal1;

    std::set<_signal_base1*> m_senders;
};

inline void _signal_base1::DropReceiver(has_slots* receiver)
{
    std::erase_if(m_connections, [receiver](const IntrusivePtr<_connection_base1>& connection) {
        if (connection->GetReceiver() != receiver)
            return false;
        connection->dropped = true;
        return true;
    });
}

inline void _signal_base1::CopyReceiver(has_slots* oldReceiver, has_slots* newReceiver)
{
    // The count is fixed first because clones go into the same vector: with 2 connections only
    // indexes 0 and 1 are examined. Indexing also survives a reallocation by push_back.
    size_t count = m_connections.size();
    for (size_t i = 0; i < count; ++i) {
        if (m_connections[i]->GetReceiver() == oldReceiver)
            m_connections.push_back(m_connections[i]->CloneFor(newReceiver));
    }
}

inline void _signal_base1::DisconnectAll()
{
    std::vector<IntrusivePtr<_connection_base1>> connections;
    connections.swap(m_connections);
    for (const IntrusivePtr<_connection_base1>& connection : connections) {
        connection->dropped = true;
        connection->GetReceiver()->m_senders.erase(this);
    }
}

class signal1 : public _signal_base1 {
public:
    template<class Receiver>
    void Connect(Receiver* receiver, void (Receiver::*method)(long))
    {
        auto* slots = static_cast<has_slots*>(receiver);
        // Connecting the same method twice gives two connections and two calls per emission, while
        // the set keeps one entry for the signal.
        m_connections.push_back(MakeCounted<_connection1<Receiver>>(slots, method));
        slots->m_senders.insert(this);
    }

    // Receivers dropped while the emission runs are not called any more; ones connected meanwhile wait for the next.
    void Emit(long value)
    {
        // The copied references keep each connection alive even if a called method disconnects it
        // or destroys this signal; the loop reads no member after this copy.
        std::vector<IntrusivePtr<_connection_base1>> connections = m_connections;
        for (const IntrusivePtr<_connection_base1>& connection : connections) {
            if (!connection->dropped)
                connection->Emit(value);
        }
    }
};

}
