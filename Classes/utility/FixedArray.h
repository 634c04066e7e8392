#pragma once

// A bounded array of values with a virtual interface, so that table readers
// can fill arrays of any capacity through one overload. FixedArray keeps its
// slots inline; overflowing it or indexing past its count throws ccexception.
#include "Classes/ccexception.h"

template <class T>
class BaseFixedArray {
public:
    virtual ~BaseFixedArray() = default;
    virtual unsigned long size() const = 0;
    virtual unsigned long capacity() const = 0;
    virtual const T& operator[](unsigned long index) const = 0;
    virtual void push_back(const T& value) = 0;
};

template <class T, unsigned long N>
class FixedArray : public BaseFixedArray<T> {
public:
    FixedArray() = default;

    unsigned long size() const override { return m_count; }
    unsigned long capacity() const override { return N; }

    const T& operator[](unsigned long index) const override
    {
        if (index >= m_count || index >= N)
            throw ccexception("FixedArray out of range");
        return m_items[index];
    }

    void push_back(const T& value) override
    {
        if (m_count >= N)
            throw ccexception("FixedArray array is full");
        m_items[m_count++] = value;
    }

    void clear() { m_count = 0; }
    bool empty() const { return m_count == 0; }
    const T* begin() const { return m_items; }
    const T* end() const { return m_items + m_count; }

private:
    T m_items[N] = {};
    unsigned long m_count = 0;
};
