// Client-made objects: what each factory hands the broker, and how the
// callbacks forward to the client object and turn exceptions into errors.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "BrokerFixture.h"
#include "KNB/StandInBroker.h"
#include "textengine/knb/BrokerRefs.h"
#include "textengine/knb/CKNBError.h"
#include "textengine/knb/ClientObjects.h"
#include "textengine/knb/CoreInterfaces.h"

using namespace KNB_T_MT;
namespace sb = knbstandin;

namespace {

// Client objects alive in the current test. The test classes raise it in their constructors and
// lower it in their destructors, so it shows whether whoever owned an object at the end really
// destroyed it.
int g_alive = 0;
enum class Throw { Nothing, Standard, Memory, Other };

class Stream : public ClientPositionableStream {
public:
  explicit Stream(Throw t = Throw::Nothing) : throw_(t) { ++g_alive; }
  ~Stream() override { --g_alive; }
  int32_t Read(void*, int32_t size) override {
    Raise();
    // Half of the request is answered, so the count that arrives (5 for a request of 10) cannot be
    // confused with the size that was asked for.
    return size / 2;
  }
  void Write(const void*, int32_t size) override { written += size; }
  KNBObject CreateIndependentlyRewindableStream() override { return nullptr; }
  void Rewind() override { ++rewinds; }
  KNBObject CreateIndependentlyPositionableStream() override { return nullptr; }
  void Seek(int64_t position) override { at = position; }
  int64_t Mark() override { return at; }
  int32_t written = 0;
  int rewinds = 0;
  int64_t at = 0;

private:
  void Raise() {
    switch (throw_) {
      case Throw::Standard: throw std::runtime_error("read failed");
      case Throw::Memory: throw std::bad_alloc();
      case Throw::Other: throw 7;
      case Throw::Nothing: break;
    }
  }
  Throw throw_;
};

class Sink : public ClientDataSink {
public:
  Sink() { ++g_alive; }
  ~Sink() override { --g_alive; }
  void Put(const void*, int32_t) override { throw 42; }
};

class Progress : public ClientProgress {
public:
  Progress() { ++g_alive; }
  ~Progress() override { --g_alive; }
  bool Update(float fraction) override {
    if (fraction > 0.5f) throw std::runtime_error("too far");
    return true;
  }
};

class ClientObjects : public BrokerFixture {
protected:
  void SetUp() override {
    BrokerFixture::SetUp();
    g_alive = 0;
    Start();
  }
  void TearDown() override {
    // This is checked before the client is stopped, so client objects must go away with the test's
    // own references and cannot wait for the stop to clear them.
    EXPECT_EQ(g_alive, 0);
    BrokerFixture::TearDown();
  }
  // Takes slot i of the callbacks that the factory handed to the broker and casts it to F. The
  // cast checks nothing, so F has to match the real signature of that slot; at() only catches an
  // index past the end.
  template <class F>
  static F Callback(KNBObject object, size_t i) {
    const sb::ClientRecord* record = sb::FindClientRecord(object);
    EXPECT_NE(record, nullptr);
    return reinterpret_cast<F>(record->callbacks.at(i));
  }
};

TEST_F(ClientObjects, PositionableStreamPassesMarkBeforeSeek) {
  auto owned = std::make_unique<Stream>();
  // The plain pointer is taken before ownership moves into the factory. It stays valid as long as
  // object holds the broker's reference.
  Stream* stream = owned.get();
  ContainerRef object = ContainerRef::Adopt(NewClientPositionableStream(std::move(owned)));
  ASSERT_TRUE(object);
  const sb::ClientRecord* record = sb::FindClientRecord(object.Get());
  ASSERT_EQ(record->callbacks.size(), 8u);
  EXPECT_EQ(record->factory, "KNBNewClientPositionableStreamProc");
  // Mark sits in slot 5 and seek in slot 6, although the class declares Seek first. The order
  // matters because the slots carry no type: seek takes the position by value and mark writes it
  // through a pointer, so a swap would call each with the wrong arguments.
  auto seek = Callback<KNBClientSeekProc>(object.Get(), 6);
  auto mark = Callback<KNBClientMarkProc>(object.Get(), 5);
  EXPECT_EQ(seek(record->client, 1234), nullptr);
  int64_t position = -1;
  EXPECT_EQ(mark(record->client, &position), nullptr);
  EXPECT_EQ(position, 1234);
  EXPECT_EQ(stream->at, 1234);
  auto rewind = Callback<KNBClientRewindProc>(object.Get(), 3);
  EXPECT_EQ(rewind(record->client), nullptr);
  EXPECT_EQ(stream->rewinds, 1);
}

TEST_F(ClientObjects, ReleasingTheBrokerObjectDestroysTheClientObject) {
  ContainerRef object = ContainerRef::Adopt(NewClientSimpleStream(std::make_unique<Stream>()));
  EXPECT_EQ(g_alive, 1);
  // Assigning an empty reference drops the only one. The broker then destroys the client object,
  // which its own count of destroyed clients confirms.
  object = ContainerRef();
  EXPECT_EQ(g_alive, 0);
  EXPECT_EQ(sb::DestroyedClients(), 1);
}

TEST_F(ClientObjects, ReadZeroesItsCountAndTurnsExceptionsIntoErrors) {
  struct Case {
    Throw what;
    const char* message;
  };
  for (Case c : {Case{Throw::Nothing, nullptr}, Case{Throw::Standard, "read failed"},
                 Case{Throw::Memory, "Out of memory"}, Case{Throw::Other, "Undescribed failure"}}) {
    ContainerRef object = ContainerRef::Adopt(NewClientRewindableStream(std::make_unique<Stream>(c.what)));
    auto read = Callback<KNBClientReadProc>(object.Get(), 0);
    void* client = sb::FindClientRecord(object.Get())->client;
    char buffer[10];
    // The callback has to replace this value in both outcomes, with 5 on success and 0 on failure,
    // so a reader does not find an old count next to an error.
    int32_t count = 99;
    KNBError error = read(client, buffer, 10, &count);
    if (!c.message) {
      EXPECT_EQ(error, nullptr);
      EXPECT_EQ(count, 5);
      continue;
    }
    EXPECT_EQ(count, 0);
    ASSERT_NE(error, nullptr);
    // A standard exception passes its own text on. std::bad_alloc and the thrown int arrive with
    // fixed texts instead.
    EXPECT_EQ(sb::ErrorMessage(error), c.message);
    ReleaseErrorHandle(error);
  }
}

TEST_F(ClientObjects, DataSinkOtherExceptionAnswersCoreErrorZero) {
  std::unique_ptr<ClientDataSink> sink = std::make_unique<Sink>();
  ContainerRef object = ContainerRef::Adopt(NewClientDataSink(sink));
  // This factory takes the pointer by reference and empties it once the broker has accepted the
  // object.
  EXPECT_EQ(sink, nullptr);
  auto put = Callback<KNBClientWriteProc>(object.Get(), 0);
  EXPECT_EQ(sb::CoreErrorRefs(0), 1);  // the client's cached one
  KNBError error = put(sb::FindClientRecord(object.Get())->client, "x", 1);
  EXPECT_EQ(error, CachedCoreError(0).Handle());
  // The callback answers the cached core error itself with one more reference: one for the cache
  // and one for the receiver, who must release it.
  EXPECT_EQ(sb::CoreErrorRefs(0), 2);
  ReleaseErrorHandle(error);
}

TEST_F(ClientObjects, ProgressThatThrowsAnswersFalse) {
  std::unique_ptr<ClientProgress> progress = std::make_unique<Progress>();
  KNBObject object = NewClientProgress(progress);
  ASSERT_NE(object, nullptr);
  // The holder takes over the reference that the factory returned. If that reference were left
  // over, the progress object would survive the test and fail the check in TearDown.
  ProgressRef held(object, true);
  auto update = Callback<KNBClientProgressProc>(object, 0);
  void* client = sb::FindClientRecord(object)->client;
  EXPECT_EQ(update(client, 0.25f), 1);
  // 0.25 is not above 0.5, so Update returns true and the callback answers 1. 0.75 makes it throw,
  // and as this callback answers a number and not an error, the exception becomes 0.
  EXPECT_EQ(update(client, 0.75f), 0);
}

TEST_F(ClientObjects, ProgressRefNeedsAnObject) {
  try {
    ProgressRef none(nullptr, false);
    FAIL();
  } catch (const CKNBError& e) {
    EXPECT_STREQ(e.what(), "couldn't construct CKNBProgress");
  }
}

TEST_F(ClientObjects, FilterCallbacksAndTarget) {
  class Filter : public ClientJPEGFilter {
  public:
    Filter() { ++g_alive; }
    ~Filter() override { --g_alive; }
    void Write(const void*, int32_t size) override { bytes += size; }
    void Close() override { throw std::runtime_error("close"); }
    int32_t GetChainState() override { throw 1; }
    void SetImageParameters(int32_t w, int32_t h) override { width = w, height = h; }
    void SetCompressionParameters(int32_t, int32_t) override {}
    int32_t bytes = 0, width = 0, height = 0;
  };
  ContainerRef target = NewContainerRef("Target");
  auto owned = std::make_unique<Filter>();
  Filter* filter = owned.get();
  FilterRef ref = FilterRef::Adopt(NewFilterJPEG(std::move(owned), target.Get()));
  const sb::ClientRecord* record = sb::FindClientRecord(ref.Get());
  ASSERT_EQ(record->callbacks.size(), 6u);
  EXPECT_EQ(Callback<KNBClientWriteProc>(ref.Get(), 0)(record->client, "abc", 3), nullptr);
  Callback<KNBClientVoidProc>(ref.Get(), 1)(record->client);  // swallowed
  // The answer is a plain value with no room for an error, so the thrown int turns into 0.
  EXPECT_EQ(Callback<KNBClientValueProc>(ref.Get(), 2)(record->client), 0);
  Callback<KNBClientParamsProc>(ref.Get(), 4)(record->client, 640, 480);
  EXPECT_EQ(filter->bytes, 3);
  EXPECT_EQ(filter->width, 640);
  FilterRef gotTarget;
  GetFilterTarget(ref, gotTarget);
  EXPECT_EQ(gotTarget.Get(), target.Get());
  EXPECT_EQ(sb::ObjectRefs(target.Get()), 2);
}

TEST_F(ClientObjects, RefusedFactoryOwnershipFollowsTheKind) {
  sb::FailFactory("KNBNewClientSimpleStreamProc");
  // The stream is moved into the call, so a refusal has to destroy it. The sink and progress
  // factories below take the caller's pointer by reference and leave it filled when refused. They
  // differ in how they report it: the sink factory throws, the progress factory answers null.
  EXPECT_THROW(NewClientSimpleStream(std::make_unique<Stream>()), CKNBError);
  EXPECT_EQ(g_alive, 0);  // the stream factory destroyed it
  sb::FailFactory("KNBFilterNewClientDataSinkV2Proc");
  std::unique_ptr<ClientDataSink> sink = std::make_unique<Sink>();
  EXPECT_THROW(NewClientDataSink(sink), CKNBError);
  EXPECT_NE(sink, nullptr);  // the caller keeps it
  sink.reset();
  sb::FailFactory("KNBProgressNewClientProgressProc");
  std::unique_ptr<ClientProgress> progress = std::make_unique<Progress>();
  EXPECT_EQ(NewClientProgress(progress), nullptr);
  EXPECT_NE(progress, nullptr);
}

TEST_F(ClientObjects, FactoryInterfaceThatCannotBeLoaded) {
  // A started client whose broker lacks the interface throws the empty-message error.
  sb::HideInterface("KNBStreamFactoryInterface");
  // Hiding the interface does not affect a table that is already loaded. Moving the count makes
  // the table stale, so the next factory call has to look it up again and meets the gap.
  sb::BumpUnregisterCount();
  try {
    NewClientSimpleStream(std::make_unique<Stream>());
    FAIL();
  } catch (const CKNBError& e) {
    EXPECT_STREQ(e.what(), "");
  }
  EXPECT_EQ(g_alive, 0);
  // A stopped client cannot load it at all: the factories answer null.
  KNBClientTerminate();
  sb::BumpUnregisterCount();
  EXPECT_EQ(NewClientPositionableStream(std::make_unique<Stream>()), nullptr);
  EXPECT_EQ(g_alive, 0);
  std::unique_ptr<ClientDataSink> sink = std::make_unique<Sink>();
  EXPECT_EQ(NewClientDataSink(sink), nullptr);
  EXPECT_NE(sink, nullptr);
  sink.reset();
}

}  // namespace
