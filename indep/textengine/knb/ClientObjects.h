#pragma once
// Objects whose behaviour the client supplies: streams, data sinks, filters
// and progress reports. The broker calls them back through C procedures
// that forward to their virtual operations and turn exceptions into error
// handles; no exception goes back into the broker.
#include <cstdint>
#include <memory>

#include "KNB/KNBProcs.h"

namespace KNB_T_MT {

/// A stream that the client reads and writes.
class ClientSimpleStream {
public:
  virtual ~ClientSimpleStream() = default;
  /// 1: reads up to size bytes; answers the bytes read.
  virtual int32_t Read(void* buffer, int32_t size) = 0;
  /// 2: writes size bytes.
  virtual void Write(const void* data, int32_t size) = 0;
};

/// A stream that can start again from its beginning.
class ClientRewindableStream : public ClientSimpleStream {
public:
  /// 3: a broker stream that rewinds independently of this one.
  virtual KNBObject CreateIndependentlyRewindableStream() = 0;
  /// 4: back to the beginning.
  virtual void Rewind() = 0;
};

/// A stream with positions.
class ClientPositionableStream : public ClientRewindableStream {
public:
  /// 5: a broker stream that is positioned independently of this one.
  virtual KNBObject CreateIndependentlyPositionableStream() = 0;
  /// 6: moves to a position.
  virtual void Seek(int64_t position) = 0;
  /// 7: the present position.
  virtual int64_t Mark() = 0;
};

/// A sink that takes the data of a chain of filters.
class ClientDataSink {
public:
  virtual ~ClientDataSink() = default;
  /// 1: takes size bytes.
  virtual void Put(const void* data, int32_t size) = 0;
};

/// A filter in front of a target.
class ClientFilter {
public:
  virtual ~ClientFilter() = default;
  /// 1: filters size bytes into the target.
  virtual void Write(const void* data, int32_t size) = 0;
  /// 2: ends the data.
  virtual void Close() = 0;
  /// 3: the filter's chain state.
  virtual int32_t GetChainState() = 0;
};

/// A JPEG-coding filter, with its parameters.
class ClientJPEGFilter : public ClientFilter {
public:
  /// 4: image width and height.
  virtual void SetImageParameters(int32_t width, int32_t height) = 0;
  /// 5: quality and smoothing.
  virtual void SetCompressionParameters(int32_t quality, int32_t smoothing) = 0;
};

/// A progress report.
class ClientProgress {
public:
  virtual ~ClientProgress() = default;
  /// 1: the work done so far (0 to 1); false asks the work to stop.
  virtual bool Update(float fraction) = 0;
};

// Factories. Each answers the new broker object (with one count for the
// caller), or null when the broker lacks the factory interface. The stream
// and filter factories own the client object: it is destroyed when no
// broker object takes it. The data-sink and progress factories take it only
// on success and otherwise leave it with the caller.
KNBObject NewClientSimpleStream(std::unique_ptr<ClientSimpleStream> stream);
KNBObject NewClientRewindableStream(std::unique_ptr<ClientRewindableStream> stream);
KNBObject NewClientPositionableStream(std::unique_ptr<ClientPositionableStream> stream);
KNBObject NewClientDataSink(std::unique_ptr<ClientDataSink>& sink);
KNBObject NewClientFilter(std::unique_ptr<ClientFilter> filter, KNBObject target);
KNBObject NewFilterJPEG(std::unique_ptr<ClientJPEGFilter> filter, KNBObject target);
KNBObject NewClientProgress(std::unique_ptr<ClientProgress>& progress);

}  // namespace KNB_T_MT
