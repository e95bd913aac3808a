/*
 * Presents C++ objects supplied by the client as broker objects and lets the broker call them
 * back. A factory passes the broker an untyped client pointer together with C procedures; each
 * procedure later gets that pointer back, casts it to its interface and forwards to the virtual
 * operation. An exception from such an operation becomes an error handle where the procedure can
 * return one, and a fixed answer or nothing where it cannot. The pointer leaves as the base class
 * that As expects, so the factories and As must change together.
 */
#include "textengine/knb/ClientObjects.h"

#include <type_traits>

#include "textengine/knb/CKNBError.h"
#include "textengine/knb/CoreInterfaces.h"

namespace KNB_T_MT {
namespace {

// The broker holds streams as their simple-stream base and filters as their
// filter base; each callback casts back through that base.
template <class T>
T* As(void* client) {
  // A void pointer must be cast back to the type it was made from, so a ClientPositionableStream
  // is reached by first restoring the ClientSimpleStream pointer and then going down to the
  // derived class. Types outside both families, such as ClientDataSink, were handed over as
  // themselves.
  if constexpr (std::is_base_of_v<ClientSimpleStream, T>)
    return static_cast<T*>(static_cast<ClientSimpleStream*>(client));
  else if constexpr (std::is_base_of_v<ClientFilter, T>)
    return static_cast<T*>(static_cast<ClientFilter*>(client));
  else
    return static_cast<T*>(client);
}

// An "error" callback: runs the operation, answers 0 or an error handle.
template <class F>
KNBError Guarded(F&& operation) noexcept {
  try {
    operation();
    return nullptr;
  } catch (...) {
    // The conversion takes no argument and depends on the exception in flight, so it has to stay
    // inside this handler. Guarded is noexcept: anything that escaped from here would end the
    // program instead of unwinding into the broker.
    return CurrentExceptionToKNBError();
  }
}

// ---- streams ----
extern "C" KNBError StreamRead(void* client, void* buffer, int32_t size, int32_t* outCount) {
  // The count is cleared before the read, so a Read that throws reports 0 bytes along with its
  // error handle.
  if (outCount) *outCount = 0;
  return Guarded([&] {
    int32_t count = As<ClientSimpleStream>(client)->Read(buffer, size);
    if (outCount) *outCount = count;
  });
}
extern "C" KNBError StreamWrite(void* client, const void* data, int32_t size) {
  return Guarded([&] { As<ClientSimpleStream>(client)->Write(data, size); });
}
extern "C" KNBError StreamIndependentRewindable(void* client, KNBObject* outStream) {
  return Guarded([&] {
    KNBObject stream = As<ClientRewindableStream>(client)->CreateIndependentlyRewindableStream();
    // Reached only when the create call has returned. After an exception the output keeps whatever
    // it held, unlike the count and position outputs, which are zeroed first.
    if (outStream) *outStream = stream;
  });
}
extern "C" KNBError StreamRewind(void* client) {
  return Guarded([&] { As<ClientRewindableStream>(client)->Rewind(); });
}
extern "C" KNBError StreamIndependentPositionable(void* client, KNBObject* outStream) {
  return Guarded([&] {
    KNBObject stream = As<ClientPositionableStream>(client)->CreateIndependentlyPositionableStream();
    if (outStream) *outStream = stream;
  });
}
extern "C" KNBError StreamMark(void* client, int64_t* outPosition) {
  if (outPosition) *outPosition = 0;
  return Guarded([&] {
    int64_t position = As<ClientPositionableStream>(client)->Mark();
    if (outPosition) *outPosition = position;
  });
}
extern "C" KNBError StreamSeek(void* client, int64_t position) {
  return Guarded([&] { As<ClientPositionableStream>(client)->Seek(position); });
}
// One procedure serves simple, rewindable and positionable streams alike, because the base has a
// virtual destructor.
extern "C" void DestroySimpleStream(void* client) { delete As<ClientSimpleStream>(client); }

// ---- data sinks and filters ----
extern "C" KNBError SinkPut(void* client, const void* data, int32_t size) {
  return Guarded([&] { As<ClientDataSink>(client)->Put(data, size); });
}
extern "C" void DestroySink(void* client) { delete As<ClientDataSink>(client); }

extern "C" KNBError FilterWrite(void* client, const void* data, int32_t size) {
  return Guarded([&] { As<ClientFilter>(client)->Write(data, size); });
}
extern "C" void FilterClose(void* client) {
  // This procedure returns nothing, so an exception from Close ends here and the broker is not
  // told.
  try {
    As<ClientFilter>(client)->Close();
  } catch (...) {
  }
}
extern "C" int32_t FilterChainState(void* client) {
  try {
    return As<ClientFilter>(client)->GetChainState();
  } catch (...) {
    return 0;
  }
}
extern "C" void DestroyFilter(void* client) { delete As<ClientFilter>(client); }
extern "C" void JPEGImageParameters(void* client, int32_t width, int32_t height) {
  try {
    As<ClientJPEGFilter>(client)->SetImageParameters(width, height);
  } catch (...) {
  }
}
extern "C" void JPEGCompressionParameters(void* client, int32_t quality, int32_t smoothing) {
  try {
    As<ClientJPEGFilter>(client)->SetCompressionParameters(quality, smoothing);
  } catch (...) {
  }
}

// ---- progress ----
extern "C" uint8_t ProgressUpdate(void* client, float fraction) {
  try {
    return As<ClientProgress>(client)->Update(fraction) ? 1 : 0;
  } catch (...) {
    // An exception gives the same answer as false from Update, so a failing report asks the work
    // to stop.
    return 0;
  }
}
extern "C" void DestroyProgress(void* client) {
  try {
    delete As<ClientProgress>(client);
  } catch (...) {
  }
}

// The broker takes the client object only with success; on an error the
// object is still the factory's, so it is destroyed (or handed back) here.
template <class T, class Call>
KNBObject MakeOwned(GlobalInterface& factory, std::unique_ptr<T>& client, Call&& call) {
  // Asked first so that an absent interface gives a null answer; CallProc alone would throw the
  // missing-interface error.
  if (!factory.EnsureProcTable()) return nullptr;
  KNBObject out = nullptr;
  CheckKNB(call(out, static_cast<void*>(client.get())));
  // Ownership is given up only after CheckKNB has accepted the result. Releasing sooner would leak
  // the object on an error, and not releasing would destroy it twice: once by this pointer and
  // once through the destroy procedure.
  client.release();
  return out;
}

}  // namespace

KNBObject NewClientSimpleStream(std::unique_ptr<ClientSimpleStream> stream) {
  return MakeOwned(StreamFactoryInterface(), stream, [](KNBObject& out, void* client) {
    return CallProc<KNBNewClientSimpleStreamProcType>(StreamFactoryInterface(), kStreamNewClientSimpleStream, &out,
                                                      client, &StreamRead, &StreamWrite, &DestroySimpleStream);
  });
}

KNBObject NewClientRewindableStream(std::unique_ptr<ClientRewindableStream> stream) {
  // The stream is handed to the broker as its simple-stream base, which every callback casts back.
  std::unique_ptr<ClientSimpleStream> base(stream.release());
  return MakeOwned(StreamFactoryInterface(), base, [](KNBObject& out, void* client) {
    return CallProc<KNBNewClientRewindableStreamProcType>(
        StreamFactoryInterface(), kStreamNewClientRewindableStream, &out, client, &StreamRead, &StreamWrite,
        &StreamIndependentRewindable, &StreamRewind, &DestroySimpleStream);
  });
}

KNBObject NewClientPositionableStream(std::unique_ptr<ClientPositionableStream> stream) {
  // Held as the simple-stream base, so that the pointer MakeOwned sends is the one As restores.
  // The virtual destructor still lets it delete the whole object if the call fails.
  std::unique_ptr<ClientSimpleStream> base(stream.release());
  return MakeOwned(StreamFactoryInterface(), base, [](KNBObject& out, void* client) {
    // The seventh operation (Mark) is passed before the sixth (Seek).
    return CallProc<KNBNewClientPositionableStreamProcType>(
        StreamFactoryInterface(), kStreamNewClientPositionableStream, &out, client, &StreamRead, &StreamWrite,
        &StreamIndependentRewindable, &StreamRewind, &StreamIndependentPositionable, &StreamMark, &StreamSeek,
        &DestroySimpleStream);
  });
}

KNBObject NewClientDataSink(std::unique_ptr<ClientDataSink>& sink) {
  // The sink is a reference to the caller's own pointer, so after a null answer or an exception
  // the caller still holds the object; only success empties it.
  return MakeOwned(FilterInterface(), sink, [](KNBObject& out, void* client) {
    return CallProc<KNBFilterNewClientDataSinkProcType>(FilterInterface(), kFilterNewClientDataSink, &out, client,
                                                        &SinkPut, &DestroySink);
  });
}

KNBObject NewClientFilter(std::unique_ptr<ClientFilter> filter, KNBObject target) {
  return MakeOwned(FilterInterface(), filter, [target](KNBObject& out, void* client) {
    return CallProc<KNBFilterNewClientFilterProcType>(FilterInterface(), kFilterNewClientFilter, &out, target,
                                                      client, &FilterWrite, &FilterClose, &FilterChainState,
                                                      &DestroyFilter);
  });
}

KNBObject NewFilterJPEG(std::unique_ptr<ClientJPEGFilter> filter, KNBObject target) {
  std::unique_ptr<ClientFilter> base(filter.release());
  return MakeOwned(FilterInterface(), base, [target](KNBObject& out, void* client) {
    return CallProc<KNBFilterNewFilterJPEGProcType>(FilterInterface(), kFilterNewFilterJPEG, &out, target, client,
                                                    &FilterWrite, &FilterClose, &FilterChainState, &DestroyFilter,
                                                    &JPEGImageParameters, &JPEGCompressionParameters);
  });
}

KNBObject NewClientProgress(std::unique_ptr<ClientProgress>& progress) {
  if (!ProgressInterface().EnsureProcTable()) return nullptr;
  // This factory returns the object itself and no error handle, so a null result is the sign of
  // failure and there is nothing for CheckKNB to test.
  KNBObject out = CallProc<KNBProgressNewClientProgressProcType>(ProgressInterface(), kProgressNewClientProgress,
                                                                 static_cast<void*>(progress.get()),
                                                                 &ProgressUpdate, &DestroyProgress);
  if (out) progress.release();
  return out;
}

}  // namespace KNB_T_MT
