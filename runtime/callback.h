// The system's callable objects: a plain function or an object's method, owned through the
// reference-counted CCallbackHolder. Thread bodies, timer callbacks and the start-up and shut-down
// lists all use them.
#pragma once

#include <atomic>
#include <new>

#include "platform/kernel/log.h"

class function_callback {
public:
    virtual void operator()() = 0;
    virtual ~function_callback() = default;
    // Rebinds a method callback to another object; a plain function ignores it.
    virtual void inner_bind(void* object) = 0;
};

class global_function_callback : public function_callback {
public:
    using Function = void (*)();
    explicit global_function_callback(Function function) : m_Function(function) {}
    void operator()() override
    {
        if (m_Function) m_Function();
    }
    void inner_bind(void*) override { LogDiagnostic("function_callback::inner_bind() グローバルな関数に対してbindは行えない"); }

private:
    Function m_Function;
};

template <class T>
class member_function_callback : public function_callback {
public:
    using Method = void (T::*)();
    member_function_callback(T* object, Method method) : m_Object(object), m_Method(method) {}
    void operator()() override
    {
        if (m_Object && m_Method) (m_Object->*m_Method)();
    }
    void inner_bind(void* object) override { m_Object = static_cast<T*>(object); }

private:
    T* m_Object;
    Method m_Method;
};

// A new callback on the heap for a plain function or an object's method; null when out of memory.
inline function_callback* create_function_callback(void (*function)())
{
    return new (std::nothrow) global_function_callback(function);
}

template <class T>
function_callback* create_member_function_callback(T* object, void (T::*method)())
{
    return new (std::nothrow) member_function_callback<T>(object, method);
}

// Shared owner of one callback. Created with one reference; the last Release deletes the holder and
// with it the callback.
class CCallbackHolder {
public:
    explicit CCallbackHolder(function_callback* callback = nullptr) : m_Callback(callback) {}

    // Deletes the callback held so far and owns the new one.
    void Set(function_callback* callback)
    {
        if (callback == m_Callback) return;
        delete m_Callback;
        m_Callback = callback;
    }
    function_callback* Get() const { return m_Callback; }

    // Invokes the callback; false when there is none.
    bool Invoke()
    {
        if (!m_Callback) return false;
        (*m_Callback)();
        return true;
    }

    void AddRef() { m_References.fetch_add(1, std::memory_order_relaxed); }
    void Release()
    {
        if (m_References.fetch_sub(1, std::memory_order_acq_rel) - 1 <= 0) delete this;
    }

    CCallbackHolder(const CCallbackHolder&) = delete;
    CCallbackHolder& operator=(const CCallbackHolder&) = delete;

protected:
    virtual ~CCallbackHolder() { delete m_Callback; }

private:
    function_callback* m_Callback;
    std::atomic<int> m_References{1};
};
