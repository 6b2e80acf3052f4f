// Helpers shared by the collection templates.
#pragma once

#include <new>
#include <type_traits>

#include "plat/afx/defs.h"
#include "plat/afx/String.h"

// Element equality for Find and Lookup; specialise it for a type without ==.
template <class TYPE, class ARG_TYPE>
inline BOOL CompareElements(const TYPE* pElement1, const ARG_TYPE* pElement2) {
    return *pElement1 == *pElement2;
}

namespace afx_detail {

inline UINT HashText(const char* text) {
    UINT h = 0;
    if (text != nullptr) {
        while (*text)
            h = (h << 5) + h + (unsigned char)*text++;
    }
    return h;
}

inline UINT HashBits(unsigned long long v) {
    v ^= v >> 33;
    v *= 0xff51afd7ed558ccdULL;
    v ^= v >> 33;
    return (UINT)v;
}

// What a collection hands out for a bad index or position: a fresh default
// value for each call, private to the thread.
template <class TYPE>
TYPE& Dummy() {
    thread_local TYPE dummy{};
    dummy = TYPE();
    return dummy;
}

}  // namespace afx_detail

// The hash of a map key. Texts (char pointers and CString) hash by their
// bytes; integers, enums and other pointers by their bits. Specialise it
// for any other key type.
template <class ARG_KEY>
inline UINT HashKey(ARG_KEY key) {
    using K = std::remove_cv_t<std::remove_reference_t<ARG_KEY>>;
    if constexpr (std::is_same_v<K, CString>) {
        return afx_detail::HashText((LPCTSTR)key);
    } else if constexpr (std::is_pointer_v<K> &&
                         std::is_same_v<std::remove_cv_t<std::remove_pointer_t<K>>, char>) {
        return afx_detail::HashText(key);
    } else if constexpr (std::is_pointer_v<K>) {
        return afx_detail::HashBits((unsigned long long)(uintptr_t)key);
    } else if constexpr (std::is_integral_v<K> || std::is_enum_v<K>) {
        return afx_detail::HashBits((unsigned long long)key);
    } else {
        static_assert(std::is_pointer_v<K>, "HashKey needs a specialisation for this key type");
        return 0;
    }
}
