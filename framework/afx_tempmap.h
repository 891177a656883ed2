// Temporary wrapper objects for handles the program did not wrap itself (a
// window found by id, the pen a DC held before). A wrapper stays valid while
// its handle lives; wrappers of dead handles are dropped as the map grows.
#pragma once

#include <unordered_map>

// T has a default constructor and a handle member that is null for no handle;
// Owner is the class that declares that member (T or a base of T).
template <class T, class H, class Owner, H Owner::*Handle>
class CTempMap {
public:
    explicit CTempMap(bool (*isAlive)(H)) : m_pfnIsAlive(isAlive) {}
    ~CTempMap()
    {
        for (auto& entry : m_map)
            Release(entry.second);
    }
    CTempMap(const CTempMap&) = delete;
    CTempMap& operator=(const CTempMap&) = delete;

    T* FromHandle(H handle)
    {
        if (!handle)
            return nullptr;
        auto found = m_map.find(handle);
        if (found != m_map.end())
            return found->second;
        if (m_map.size() >= kPurgeSize)
            Purge();
        T* wrapper = new T;
        static_cast<Owner*>(wrapper)->*Handle = handle;
        m_map.emplace(handle, wrapper);
        return wrapper;
    }

private:
    static const size_t kPurgeSize = 128;

    // The handle is cleared first, so the wrapper's end leaves it alone.
    static void Release(T* wrapper)
    {
        static_cast<Owner*>(wrapper)->*Handle = nullptr;
        delete wrapper;
    }
    void Purge()
    {
        for (auto it = m_map.begin(); it != m_map.end();) {
            if (m_pfnIsAlive(it->first)) {
                ++it;
            } else {
                Release(it->second);
                it = m_map.erase(it);
            }
        }
    }

    bool (*m_pfnIsAlive)(H);
    std::unordered_map<H, T*> m_map;
};
