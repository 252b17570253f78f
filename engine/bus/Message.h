#pragma once
// Base of message types. Each message type is its own channel on the bus:
//
//   struct TitleStart : qv::Message<TitleStart> {};
//   struct SelectStage : qv::MessageWith<SelectStage, int> {};
namespace qv {

struct NoPayload {};

template <class Self> struct Message { using Payload = NoPayload; };

template <class Self, class T> struct MessageWith { using Payload = T; };

} // namespace qv
