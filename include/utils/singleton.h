#pragma once
// Process-wide singletons.

namespace utils {

// CSingletonT<T>::instance() gives the one object of T, made on first use
// (thread-safe: the first callers race only on a function-local static).
//
// The object is never destroyed. Singletons of this library are used from
// destructors of other objects and from RPC threads that may still run while
// the process exits; leaving the object alive avoids any order-of-destruction
// fault at exit. A T whose constructor is private names
// `friend class utils::CSingletonT<T>;`.
template <typename T>
class CSingletonT {
public:
    static T& instance() {
        static T* const object = new T();
        return *object;
    }

private:
    CSingletonT() = delete;
};

}  // namespace utils
