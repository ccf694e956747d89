#pragma once
// The remote object of a firmware class and the one request writer and call procedure behind every
// firmware method. A class names its ids and source file once; each method is then a line:
//
//   struct tAI_DMATap : tRemoteObject<tAI_DMATap> {
//     static constexpr u8 kApiId = 3, kClassId = 21;
//     static constexpr const char* kSourceFile = "tAI_DMATap";
//     using tRemoteObject::tRemoteObject;
//     void writeMethod08(u16 instance, tRequestTransfer& transfer, const u32& value, const u8& endpoint,
//                        tStatus2& status) const { writeRequest<8>(instance, transfer, status, value,
//                        endpoint); }
//     void callMethod08(const u32& value, const u8& endpoint, tStatus2& status) { call<8>(status, in(value,
//     endpoint)); } void callMethod13(u8& first, u8& second, tStatus2& status) { call<13>(status, in(),
//     out(first, second)); }
//   };
//
// Argument encodings follow from the C++ types: u8, u16 and u32 scalars, and spans or vectors of u8
// (byte array), u16 and u32. A tHeaderFlag argument goes into header byte 2 instead of the arguments;
// without one the flag is 1. Reply values are u8, u16, u32, a byte vector or a u32 vector.
#include <array>
#include <tuple>
#include <type_traits>

#include "platform/vntlb/iMessageDispatcher.h"
#include "platform/vntlb/tAutoVTIDReserver.h"
#include "source/firmware/tVanticDataWriter.h"

namespace nACQRT100 {

using nERTRC100::tStatus2;
using nVNTLB100::iMessageDispatcher;
using nVNTLB100::tRequestContext;
using nVNTLB100::tRequestTransfer;

// The caller's flag byte of the few requests that carry one.
struct tHeaderFlag {
  u32 value;
};

// A run of scalars written one after another, without a length field: a group of consecutive
// arguments of one width.
template <class T>
struct tRun {
  std::span<const T> values;
};
template <class T, std::size_t N>
tRun<T> raw(const std::array<T, N>& values) {
  return {values};
}
template <class T>
tRun<T> raw(std::span<const T> values) {
  return {values};
}

// A reply value the reply may lack, without that being a fault: all ones, and `present` false, when
// it is not there.
template <class T>
struct tIfPresent {
  T& value;
  bool& present;
};
// Reply bytes taken as they stand, 0xFF for each the reply lacks.
struct tRawReply {
  std::span<u8> bytes;
};

template <class... A>
struct tArguments {
  std::tuple<const A&...> values;
};
template <class... R>
struct tReplies {
  std::tuple<R&...> values;
};
template <class... A>
tArguments<A...> in(const A&... values) {
  return {std::tuple<const A&...>(values...)};
}
template <class... R>
tReplies<R...> out(R&... values) {
  return {std::tuple<R&...>(values...)};
}

namespace nRemoteCall {

template <class T>
concept tArray = requires(const T& array) {
  array.data();
  array.size();
};
template <tArray T>
auto elementsOf(const T& array) {
  using tElement = std::remove_cv_t<std::remove_pointer_t<decltype(array.data())>>;
  return std::span<const tElement>(array.data(), array.size());
}

// Scalars and arrays by their encoding; the flag takes no room among the arguments.
inline u32 size(const tHeaderFlag&) { return 0; }
template <class T>
u32 size(const tRun<T>& run) {
  return static_cast<u32>(sizeof(T) * run.values.size());
}
template <class T>
u32 size(const T& value) {
  if constexpr (tArray<T>) {
    return nVNTLB100::nEncoding::size(elementsOf(value));
  } else {
    return nVNTLB100::nEncoding::size(value);
  }
}
inline bool fitsLength(const tHeaderFlag&) { return true; }
template <class T>
bool fitsLength(const tRun<T>&) {
  return true;
}
template <class T>
bool fitsLength(const T& value) {
  if constexpr (tArray<T>) {
    return nVNTLB100::nEncoding::fitsLength(elementsOf(value));
  } else {
    return true;
  }
}

inline void write(nVNTLB100::tVanticDataWriter&, const tHeaderFlag&, tStatus2&) {}
inline void write(nVNTLB100::tVanticDataWriter& writer, u8 value, tStatus2& status) {
  writer.writeU8(value, status);
}
inline void write(nVNTLB100::tVanticDataWriter& writer, u16 value, tStatus2& status) {
  writer.writeU16(value, status);
}
inline void write(nVNTLB100::tVanticDataWriter& writer, u32 value, tStatus2& status) {
  writer.writeU32(value, status);
}
template <class T>
void write(nVNTLB100::tVanticDataWriter& writer, const tRun<T>& run, tStatus2& status) {
  for (T value : run.values) write(writer, value, status);
}
template <tArray T>
void write(nVNTLB100::tVanticDataWriter& writer, const T& values, tStatus2& status) {
  const auto elements = elementsOf(values);
  using tElement = typename decltype(elements)::value_type;
  if constexpr (std::is_same_v<tElement, u8>) {
    writer.writeByteArray(elements, status);
  } else if constexpr (std::is_same_v<tElement, u16>) {
    writer.writeU16Array(elements, status);
  } else {
    static_assert(std::is_same_v<tElement, u32>, "arrays hold u8, u16 or u32");
    writer.writeU32Array(elements, status);
  }
}

inline void read(nVNTLB100::tVanticDataReader& reader, u8& value, tStatus2& status) {
  value = reader.readU8(status);
}
inline void read(nVNTLB100::tVanticDataReader& reader, u16& value, tStatus2& status) {
  value = reader.readU16(status);
}
inline void read(nVNTLB100::tVanticDataReader& reader, u32& value, tStatus2& status) {
  value = reader.readU32(status);
}
inline void read(nVNTLB100::tVanticDataReader& reader, nKOSVA::tVector<u8>& bytes, tStatus2& status) {
  reader.readByteArray(bytes, status);
}
inline void read(nVNTLB100::tVanticDataReader& reader, nKOSVA::tVector<u32>& values, tStatus2& status) {
  reader.readU32Array(values, status);
}
template <class T>
void read(nVNTLB100::tVanticDataReader& reader, tIfPresent<T>& into, tStatus2& status) {
  into.present = reader.remaining() >= sizeof(T);
  if (into.present) {
    read(reader, into.value, status);
  } else {
    into.value = static_cast<T>(~T{0});
  }
}
inline void read(nVNTLB100::tVanticDataReader& reader, tRawReply& into, tStatus2& status) {
  for (u8& each : into.bytes) each = reader.remaining() > 0 ? reader.readU8(status) : u8{0xFF};
}

inline void takeFlag(u32&, const auto&) {}
inline void takeFlag(u32& flag, const tHeaderFlag& value) { flag = value.value; }
template <class... A>
u8 flagOf(const A&... values) {
  u32 flag = 1;
  (takeFlag(flag, values), ...);
  return flag != 0 ? 1 : 0;
}

// The request of method `method` of class (api, class), written as the packet format fixes: declared
// size first, then class, instance, method, flag and arguments, then the close. -50352 (from
// tRequestTransfer) without a message provider; -50004, raised with the class's file, without a message.
template <class... A>
void writeRequest(u8 apiId, u8 classId, const char* sourceFile, u8 method, u16 instance,
                  tRequestTransfer& transfer, tStatus2& status, const A&... arguments) {
  if (status.isFatal()) return;
  if (!(fitsLength(arguments) && ...)) {
    status.raise(nERTRC100::kStatusCountTooLarge, nERTRC100::kComponentModule, sourceFile, __LINE__);
    return;
  }
  const u32 size = nVNTLB100::kRequestHeaderSize + (0 + ... + nRemoteCall::size(arguments));
  nVNTLB100::iMessageProvider* provider = transfer.messageProvider();
  if (provider == nullptr) {
    status.raise(nERTRC100::kStatusAllocationFailed, nERTRC100::kComponentModule, "tRequestTransfer", 0);
    return;
  }
  nVNTLB100::tRequestMessage* message = provider->requestMessage(size, status);
  if (message == nullptr) {
    status.raise(nERTRC100::kStatusMissingObject, nERTRC100::kComponentModule, sourceFile, __LINE__);
    return;
  }
  nVNTLB100::tVanticDataWriter header(*message, 4);
  header.writeU8(apiId, status);
  header.writeU8(classId, status);
  header.writeU16(instance, status);
  message->setMethodId(method, status);
  message->setHeaderFlag(flagOf(arguments...), status);
  if constexpr (sizeof...(A) > 0) {
    nVNTLB100::tVanticDataWriter writer(*message, nVNTLB100::kRequestHeaderSize);
    (write(writer, arguments, status), ...);
  }
  message->close(status);
}

// Reads the reply of the context's current request: the status record, merged, then the values when
// the status is not an error.
template <class... R>
void readReply(const tRequestContext& context, tStatus2& status, R&... values) {
  [[maybe_unused]] nVNTLB100::tVanticDataReader reader =
      nVNTLB100::tVanticDataReader::afterStatus(context, status);
  if (status.isFatal()) return;
  (read(reader, values, status), ...);
}

// Where one call goes: the class, its source file for the failures raised on its behalf, the
// transaction id and the instance.
struct tTarget {
  u8 apiId;
  u8 classId;
  const char* sourceFile;
  u8 vtid;
  u16 instance;
};

// The call procedure of every method: write, submit, send, wait without limit for the reply, merge its
// status, read its values; the transfer is ended whatever happened and that status merged, so the
// first error of the call stays.
template <class... A, class... R>
void call(const tTarget& target, u8 method, iMessageDispatcher& dispatcher, tStatus2& status,
          const tArguments<A...>& arguments, const tReplies<R...>& replies) {
  tStatus2 ending;
  tRequestContext context(target.vtid, status, nVNTLB100::kWaitForever);
  tRequestTransfer transfer(context, status);
  std::apply(
      [&](const A&... values) {
        writeRequest(target.apiId, target.classId, target.sourceFile, method, target.instance, transfer,
                     status, values...);
      },
      arguments.values);
  dispatcher.submit(transfer, status);
  dispatcher.send(transfer, status);
  if (status.isNotFatal()) {
    if (nVNTLB100::tReplyObject* reply = context.replyObject()) {
      reply->wait(nVNTLB100::kWaitForever, status);
    } else {
      status.raise(nERTRC100::kStatusAllocationFailed, nERTRC100::kComponentModule, "tRequestContext", 0);
    }
  }
  std::apply([&](R&... values) { readReply(context, status, values...); }, replies.values);
  dispatcher.end(transfer, ending);
  status.merge(ending);
}

template <class Self, u8 kMethod, class... A, class... R>
void call(u8 vtid, u16 instance, iMessageDispatcher& dispatcher, tStatus2& status,
          const tArguments<A...>& arguments, const tReplies<R...>& replies) {
  call({Self::kApiId, Self::kClassId, Self::kSourceFile, vtid, instance}, kMethod, dispatcher, status,
       arguments, replies);
}

template <class Self>
void raiseMissing(tStatus2& status) {
  status.raise(nERTRC100::kStatusMissingObject, nERTRC100::kComponentModule, Self::kSourceFile, 0);
}

}  // namespace nRemoteCall

// Self names kApiId, kClassId and kSourceFile. The object is a value made on the caller's stack for one
// call: (transaction id, instance id, dispatcher).
template <class Self>
class tRemoteObject {
 public:
  // -50004, raised with the class's file, without a dispatcher; the object is made all the same.
  tRemoteObject(u8 vtid, u16 instanceId, iMessageDispatcher* dispatcher, tStatus2& status)
      : vtid_(vtid), instanceId_(instanceId), dispatcher_(dispatcher) {
    if (dispatcher == nullptr) nRemoteCall::raiseMissing<Self>(status);
  }

  u8 vtid() const { return vtid_; }
  u16 instanceId() const { return instanceId_; }
  iMessageDispatcher* dispatcher() const { return dispatcher_; }

  static constexpr u16 classKey() { return static_cast<u16>((Self::kApiId << 8) | Self::kClassId); }

  template <u8 kMethod, class... A>
  static void writeRequest(u16 instance, tRequestTransfer& transfer, tStatus2& status,
                           const A&... arguments) {
    nRemoteCall::writeRequest(Self::kApiId, Self::kClassId, Self::kSourceFile, kMethod, instance, transfer,
                              status, arguments...);
  }

  template <class... R>
  static void readReply(const tRequestContext& context, tStatus2& status, R&... values) {
    nRemoteCall::readReply(context, status, values...);
  }

 protected:
  template <u8 kMethod>
  void call(tStatus2& status) {
    call<kMethod>(status, in(), out());
  }
  template <u8 kMethod, class... A>
  void call(tStatus2& status, const tArguments<A...>& arguments) {
    call<kMethod>(status, arguments, out());
  }
  template <u8 kMethod, class... A, class... R>
  void call(tStatus2& status, const tArguments<A...>& arguments, const tReplies<R...>& replies) {
    if (dispatcher_ == nullptr) {
      nRemoteCall::raiseMissing<Self>(status);
      return;
    }
    nRemoteCall::call<Self, kMethod>(vtid_, instanceId_, *dispatcher_, status, arguments, replies);
  }

 private:
  u8 vtid_;
  u16 instanceId_;
  iMessageDispatcher* dispatcher_;
};

// A remote object that holds a reserver instead of an id, and reserves one for each call: (reserver,
// instance id, dispatcher). -50004 without a dispatcher (raised with the class's file) or without a
// reserver; nothing is sent when no id could be reserved, and the id's release is merged.
template <class Self>
class tReservingRemoteObject {
 public:
  tReservingRemoteObject(nVNTLB100::iVTIDReserver* reserver, u16 instanceId, iMessageDispatcher* dispatcher,
                         tStatus2& status)
      : reserver_(reserver), instanceId_(instanceId), dispatcher_(dispatcher) {
    if (dispatcher == nullptr) nRemoteCall::raiseMissing<Self>(status);
  }

  nVNTLB100::iVTIDReserver* reserver() const { return reserver_; }
  u16 instanceId() const { return instanceId_; }
  iMessageDispatcher* dispatcher() const { return dispatcher_; }

  template <u8 kMethod, class... A>
  static void writeRequest(u16 instance, tRequestTransfer& transfer, tStatus2& status,
                           const A&... arguments) {
    nRemoteCall::writeRequest(Self::kApiId, Self::kClassId, Self::kSourceFile, kMethod, instance, transfer,
                              status, arguments...);
  }

 protected:
  template <u8 kMethod>
  void call(tStatus2& status) {
    call<kMethod>(status, in(), out());
  }
  template <u8 kMethod, class... A>
  void call(tStatus2& status, const tArguments<A...>& arguments) {
    call<kMethod>(status, arguments, out());
  }
  template <u8 kMethod, class... A, class... R>
  void call(tStatus2& status, const tArguments<A...>& arguments, const tReplies<R...>& replies) {
    if (status.isFatal()) return;
    if (dispatcher_ == nullptr) {
      nRemoteCall::raiseMissing<Self>(status);
      return;
    }
    nVNTLB100::tAutoVTIDReserver vtid(reserver_, status);
    if (vtid.reserved() == 0) return;
    const u8 id = reserver_->id(status);
    nRemoteCall::call<Self, kMethod>(id, instanceId_, *dispatcher_, status, arguments, replies);
  }

 private:
  nVNTLB100::iVTIDReserver* reserver_;
  u16 instanceId_;
  iMessageDispatcher* dispatcher_;
};

}  // namespace nACQRT100
