#pragma once
// A host stream value (the stream handle and the host's 32-byte value)
// shared by its copies. One the host answered is owned: the last copy hands
// it back to the host, which frees what it holds (markers, outlines, texts).
#include "host/SharedCell.h"
#include "kvgp/KVGP.h"

class KvMaskOutline;

class KvStreamValue {
public:
  /// An empty, unowned value (zeros, no stream).
  KvStreamValue();

  /// A value the host answered; owned.
  static KvStreamValue FromHost(const KVGP_StreamValue& value);

  /// Makes this a new unowned value holding raw (the stream handle stays).
  void SetRaw(const KVGP_StreamVal& raw);
  /// The host record, for reading and writing.
  KVGP_StreamValue& GetRecord() const { return mShared.Get()->value; }
  void SetStream(KVGP_StreamH stream) const { mShared.Get()->value.stream = stream; }
  KVGP_StreamH GetStream() const { return mShared.Get()->value.stream; }
  bool IsOwned() const { return mShared.Get()->owned; }
  /// The value read as a mask outline (borrowed from this value).
  KvMaskOutline GetMaskOutline() const;

private:
  struct Record {
    KVGP_StreamValue value{};
    bool owned = false;
  };
  static void DisposeRecord(Record& record) noexcept;
  using Cell = SharedCell<Record, &KvStreamValue::DisposeRecord>;
  KvStreamValue(const KVGP_StreamValue& value, bool owned);
  Cell mShared;
};
