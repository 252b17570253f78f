#pragma once
// The one place coroutine support is included from: <coroutine> where the
// standard library has it, the experimental header on older libc++.
#if __has_include(<coroutine>)
#include <coroutine>
namespace qv::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
} // namespace qv::coro
#else
#include <experimental/coroutine>
namespace qv::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
} // namespace qv::coro
#endif
