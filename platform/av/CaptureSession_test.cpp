/*
 * Tests the capture classes through their public interface, with a synthetic camera in all but the
 * last test, which needs V4L2 hardware and skips without it. Delegates record what they are given
 * on their own queues, while the test thread pumps the main run loop until enough has arrived or a
 * time bound passes. Tests that depend on frame timing install a manual clock, so after the first
 * frame a new one comes only when the test moves time on.
 */
#include "platform/av/CaptureSession.h"

#include <cstdlib>
#include <filesystem>
#include <future>

#include <gtest/gtest.h>

#include "platform/av/TestClips.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testdata/Waiting.h"
#include "platform/graphics/ImageProperties.h"
#include "platform/graphics/ImageSource.h"

namespace av {
namespace {

// The synthetic camera and the access status are static state shared by the whole process, so they
// are reset on both sides of a test. Access is granted up front because CaptureDeviceInput::make
// throws without it.
class CaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CaptureDevice::setSyntheticCamera({});
    CaptureDevice::setAuthorizationStatus(AuthorizationStatus::authorized);
  }
  void TearDown() override {
    CaptureDevice::setSyntheticCamera({});
    CaptureDevice::setAuthorizationStatus(AuthorizationStatus::notDetermined);
  }
};

TEST_F(CaptureTest, AccessIsAskedOnceAndDenialBlocksTheInput) {
  SyntheticCamera camera;
  camera.grantsAccess = false;
  CaptureDevice::setSyntheticCamera(camera);
  CaptureDevice::setAuthorizationStatus(AuthorizationStatus::notDetermined);
  std::promise<bool> answer;
  CaptureDevice::requestAccess(MediaType::video, [&](bool granted) { answer.set_value(granted); });
  // Blocks until the callback has run, which also keeps the promise it refers to alive. The main
  // run loop is not pumped here, so the answer has to come without it.
  EXPECT_FALSE(answer.get_future().get());
  EXPECT_EQ(CaptureDevice::authorizationStatus(MediaType::video), AuthorizationStatus::denied);
  try {
    CaptureDeviceInput::make(CaptureDevice::defaultDevice(CaptureDevicePosition::back));
    // Without this the test would pass if make did not throw. The try block is used because the
    // error's code is checked too, not just its type.
    ADD_FAILURE() << "no error";
  } catch (const AVError& e) {
    EXPECT_EQ(e.code(), int64_t(AVErrorCode::applicationIsNotAuthorizedToUseDevice));
  }
  // Every status set by hand is reported back as it is.
  for (AuthorizationStatus s : {AuthorizationStatus::restricted, AuthorizationStatus::unknown,
                                AuthorizationStatus::authorized}) {
    CaptureDevice::setAuthorizationStatus(s);
    EXPECT_EQ(CaptureDevice::authorizationStatus(MediaType::video), s);
  }
}

TEST_F(CaptureTest, DevicesByPositionWithTheirLimits) {
  auto back = CaptureDevice::defaultDevice(CaptureDevicePosition::back);
  auto front = CaptureDevice::defaultDevice(CaptureDevicePosition::front);
  ASSERT_TRUE(back && front);
  // Asking twice gives the same object, so settings made through one handle are seen through the
  // other.
  EXPECT_EQ(back, CaptureDevice::defaultDevice(CaptureDevicePosition::back));
  EXPECT_TRUE(back->hasFlash());
  EXPECT_FALSE(front->hasFlash());
  EXPECT_THROW(back->setVideoZoomFactor(2), AVError);  // not locked
  ASSERT_TRUE(back->lockForConfiguration());
  // Values out of range are clamped, not refused: zoom 40 becomes 16, 0.5 becomes 1, and a bias of
  // -20 becomes -8.
  back->setVideoZoomFactor(40);
  EXPECT_EQ(back->videoZoomFactor(), 16);
  back->setVideoZoomFactor(0.5);
  EXPECT_EQ(back->videoZoomFactor(), 1);
  back->setExposureTargetBias(-20);
  EXPECT_EQ(back->exposureTargetBias(), -8);
  back->unlockForConfiguration();

  SyntheticCamera scripted;
  scripted.hasFront = false;
  scripted.lockFails = true;
  // Devices are looked up again after this call, since those fetched above belong to the earlier
  // camera.
  CaptureDevice::setSyntheticCamera(scripted);
  EXPECT_EQ(CaptureDevice::defaultDevice(CaptureDevicePosition::front), nullptr);
  ErrorRef error;
  EXPECT_FALSE(CaptureDevice::defaultDevice(CaptureDevicePosition::back)->lockForConfiguration(&error));
  ASSERT_NE(error, nullptr);
  EXPECT_NE(error->localizedDescription().find("busy"), std::string::npos);

  // The back camera was still found with the settings above, so its absence now comes from this
  // flag alone.
  scripted.present = false;
  CaptureDevice::setSyntheticCamera(scripted);
  EXPECT_EQ(CaptureDevice::defaultDevice(CaptureDevicePosition::back), nullptr);
}

// Holds the first frame until released, so the frames behind it come late.
class SlowDelegate : public CaptureVideoDataOutputSampleBufferDelegate {
 public:
  void captureOutputDidOutput(const SampleBufferRef& s) override {
    // The count rises before the wait, so the test can see that the first frame has arrived while
    // it is still held. Only that frame asks for the future, which a promise gives out just once.
    if (outputs++ == 0) release.get_future().wait();
    EXPECT_NE(s->imageBuffer(), nullptr);
  }
  void captureOutputDidDrop(const SampleBufferRef& s) override {
    reasons.push_back(s->droppedFrameReason());
  }
  std::atomic<int> outputs{0};
  // Has no lock: it is written on the video queue, and the test reads it only after draining that
  // queue.
  std::vector<std::string> reasons;
  std::promise<void> release;
};

// Counts the frames the session hands an output, delivered or dropped.
class FrameCounter : public CaptureVideoDataOutputSampleBufferDelegate {
 public:
  void captureOutputDidOutput(const SampleBufferRef&) override { ++frames; }
  void captureOutputDidDrop(const SampleBufferRef&) override { ++frames; }
  std::atomic<int> frames{0};
};

TEST_F(CaptureTest, LateFramesAreDroppedWithTheirReasonAndStopSilencesTheOutput) {
  auto clock = fnd::ManualClock::make();
  // Declared before the session, so the manual clock is in force from the first tick until the
  // session is destroyed.
  fnd::ScopedClock scoped(clock);
  auto session = CaptureSession::make();
  session->addInput(CaptureDeviceInput::make(CaptureDevice::defaultDevice(CaptureDevicePosition::back)));
  auto output = CaptureVideoDataOutput::make();
  auto delegate = std::make_shared<SlowDelegate>();
  auto queue = fnd::DispatchQueue::make("videoQueue");
  output->setSampleBufferDelegate(delegate, queue);
  session->addOutput(output);
  // A second output tells when the session's queue has handed out each frame.
  auto counter = std::make_shared<FrameCounter>();
  auto counted = CaptureVideoDataOutput::make();
  // Has its own queue, so it keeps counting while the other one is blocked.
  counted->setSampleBufferDelegate(counter, fnd::DispatchQueue::make("countQueue"));
  // Outputs are served in the order they were added. Once the counter has seen a frame, the slow
  // output's delivery or drop of that frame is already queued.
  session->addOutput(counted);
  // Moves the clock a frame at a time, letting the session's queue answer, until `done`.
  const auto framesUntil = [&](const std::function<bool()>& done) {
    // The condition is checked before time moves, so no frame is released beyond what is needed.
    // Each step then gives the queues up to 20 ms of real time to answer.
    while (!done()) {
      clock->advance(1.0 / 30);
      fnd::RunLoop::main().runUntil(done, 0.02);
    }
  };
  session->startRunning();
  ASSERT_TRUE(session->isRunning());
  // The first frame is due at the moment of the start, so it comes without moving the clock.
  ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return delegate->outputs == 1; },
                                            fnd::test::kWaitBound));
  // Three frames more come while the first is held.
  framesUntil([&] { return counter->frames >= 4; });
  delegate->release.set_value();
  // Lets the held frame finish and the drop notices queued behind it run, so the reasons are
  // complete up to here.
  queue->sync([] {});
  ASSERT_FALSE(delegate->reasons.empty());
  for (const auto& r : delegate->reasons) EXPECT_EQ(r, kDroppedFrameReasonFrameWasLate);
  // With the held frame done, the in-flight count is back at zero and frames are delivered again.
  framesUntil([&] { return delegate->outputs >= 2; });

  session->stopRunning();
  EXPECT_FALSE(session->isRunning());
  // Can be read at once, because stopRunning has drained the video queue.
  const int seen = delegate->outputs;
  const size_t dropped = delegate->reasons.size();
  // Five frames' worth of time. A tick or delivery that had outlived the stop would show up in the
  // counts below.
  for (int i = 0; i < 5; ++i) clock->advance(1.0 / 30);
  fnd::RunLoop::main().runFor(0.1);
  queue->sync([] {});
  EXPECT_EQ(delegate->outputs, seen);
  EXPECT_EQ(delegate->reasons.size(), dropped);
}

// Written on the video queue while the test polls from its own thread, hence the mutex.
class SizeDelegate : public CaptureVideoDataOutputSampleBufferDelegate {
 public:
  void captureOutputDidOutput(const SampleBufferRef& s) override {
    std::lock_guard lock(mutex);
    widths.push_back(s->imageBuffer()->width());
  }
  std::mutex mutex;
  std::vector<size_t> widths;
};

TEST_F(CaptureTest, TheSyntheticCameraCanPlayAClip) {
  // Declared first, so the directory outlives the session that reads the clip from it.
  test::TempDir dir;
  SyntheticCamera camera;
  camera.clipPath = dir.file("clip.mov");
  // The clip has to be complete before the start, which opens it and looks for its video track.
  ASSERT_EQ(test::writeClip(camera.clipPath), AssetWriter::Status::completed);
  CaptureDevice::setSyntheticCamera(camera);
  auto session = CaptureSession::make();
  session->addInput(CaptureDeviceInput::make(CaptureDevice::defaultDevice(CaptureDevicePosition::back)));
  auto output = CaptureVideoDataOutput::make();
  auto delegate = std::make_shared<SizeDelegate>();
  output->setSampleBufferDelegate(delegate, fnd::DispatchQueue::make("videoQueue"));
  session->addOutput(output);
  session->startRunning();
  ASSERT_TRUE(fnd::RunLoop::main().runUntil(
      [&] {
        std::lock_guard lock(delegate->mutex);
        return delegate->widths.size() >= 2;
      },
      fnd::test::kWaitBound));
  // Stops before taking the lock. stopRunning waits for callbacks on the video queue, and those
  // need this mutex, so holding it here could block both for good.
  session->stopRunning();
  std::lock_guard lock(delegate->mutex);
  // The width expected of the clip's frames, which shows that they were decoded from it.
  EXPECT_EQ(delegate->widths.front(), 64u);
}

// Counts the pixels of a frame whose blue, green and red are all 255. Alpha is left out, since the
// pattern sets it to 255 throughout.
class WhiteDelegate : public CaptureVideoDataOutputSampleBufferDelegate {
 public:
  void captureOutputDidOutput(const SampleBufferRef& s) override {
    const auto& b = *s->imageBuffer();
    int white = 0;
    for (size_t y = 0; y < b.height(); ++y)
      for (size_t x = 0; x < b.width(); ++x) {
        // Steps by the buffer's stride, as a row may be longer than its pixels.
        const uint8_t* p = b.baseAddress() + y * b.bytesPerRow() + x * 4;
        white += p[0] == 255 && p[1] == 255 && p[2] == 255;
      }
    std::lock_guard lock(mutex);
    whitePixels.push_back(white);
  }
  std::mutex mutex;
  std::vector<int> whitePixels;
};

TEST_F(CaptureTest, TheMovingPatternNeverHidesWhiteControls) {
  // A solid white bar once swept across the picture and hid the white buttons over it.
  auto session = CaptureSession::make();
  // The fixture sets no clip, so the frames are the drawn pattern.
  session->addInput(
      CaptureDeviceInput::make(CaptureDevice::defaultDevice(CaptureDevicePosition::back)));
  auto output = CaptureVideoDataOutput::make();
  auto delegate = std::make_shared<WhiteDelegate>();
  output->setSampleBufferDelegate(delegate, fnd::DispatchQueue::make("videoQueue"));
  session->addOutput(output);
  session->startRunning();
  ASSERT_TRUE(fnd::RunLoop::main().runUntil(
      [&] {
        std::lock_guard lock(delegate->mutex);
        return delegate->whitePixels.size() >= 3;
      },
      fnd::test::kWaitBound));
  session->stopRunning();
  std::lock_guard lock(delegate->mutex);
  // Green is 128 in the ramps and (128 + 255) / 2 = 191 under the bar, so the count is zero
  // wherever the bar stands.
  for (int white : delegate->whitePixels) EXPECT_EQ(white, 0);
}

// Needs no lock: its callbacks come on the main queue, which the test thread itself runs while it
// waits.
class PhotoDelegate : public CapturePhotoCaptureDelegate {
 public:
  void willCapturePhoto() override { events.push_back("will"); }
  void didFinishProcessingPhoto(const std::shared_ptr<CapturePhoto>& p, ErrorRef e) override {
    events.push_back(p ? "photo" : "error");
    photo = p;
    error = e;
  }
  std::vector<std::string> events;
  std::shared_ptr<CapturePhoto> photo;
  ErrorRef error;
};

TEST_F(CaptureTest, PhotoIsAJpegTaggedWithTheSensorOrientation) {
  auto session = CaptureSession::make();
  session->addInput(CaptureDeviceInput::make(CaptureDevice::defaultDevice(CaptureDevicePosition::back)));
  auto photos = CapturePhotoOutput::make();
  session->addOutput(photos);
  auto delegate = std::make_shared<PhotoDelegate>();
  // Asked for before the start, so nothing is queued in the session. The failure still comes
  // through the main queue, and without a "will" event.
  photos->capturePhoto({CaptureFlashMode::on}, delegate);
  ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return !delegate->events.empty(); },
                                            fnd::test::kWaitBound));
  EXPECT_EQ(delegate->events, std::vector<std::string>{"error"});  // not running yet

  // Cleared so that the wait for two events below counts only those of the second request.
  delegate->events.clear();
  session->startRunning();
  photos->capturePhoto({CaptureFlashMode::on}, delegate);
  ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return delegate->events.size() == 2; },
                                            fnd::test::kWaitBound));
  EXPECT_EQ(delegate->events, (std::vector<std::string>{"will", "photo"}));
  ASSERT_NE(delegate->photo, nullptr);
  // The back camera has a flash, so the requested mode is kept. Without one it would read off.
  EXPECT_EQ(delegate->photo->flashMode(), CaptureFlashMode::on);
  auto source = cg::ImageSource::createWithData(delegate->photo->fileDataRepresentation());
  ASSERT_NE(source, nullptr);
  auto props = source->copyProperties(0);
  ASSERT_TRUE(props);
  ASSERT_TRUE(props->count(cg::kImagePropertyOrientation));
  // Read back from the encoded bytes, not from the CapturePhoto, so it shows that the tag is in
  // the JPEG itself.
  EXPECT_EQ(props->at(cg::kImagePropertyOrientation).integer(), 6);
  session->stopRunning();
}

// The manual clock is never moved, so the second frame, due one frame's length after the first,
// does not come and the request stays waiting.
TEST_F(CaptureTest, APhotoNotTakenBeforeTheStopFails) {
  auto clock = fnd::ManualClock::make();
  fnd::ScopedClock scoped(clock);
  auto session = CaptureSession::make();
  session->addInput(CaptureDeviceInput::make(CaptureDevice::defaultDevice(CaptureDevicePosition::back)));
  auto photos = CapturePhotoOutput::make();
  session->addOutput(photos);
  auto frames = CaptureVideoDataOutput::make();
  auto sizes = std::make_shared<SizeDelegate>();
  frames->setSampleBufferDelegate(sizes, fnd::DispatchQueue::make("videoQueue"));
  session->addOutput(frames);
  session->startRunning();
  // After the first frame the request waits for the next one, which the stopped clock holds.
  ASSERT_TRUE(fnd::RunLoop::main().runUntil(
      [&] {
        std::lock_guard lock(sizes->mutex);
        return !sizes->widths.empty();
      },
      fnd::test::kWaitBound));
  // The first tick emptied the photo list before it delivered the frame seen above, so it cannot
  // take this request.
  auto delegate = std::make_shared<PhotoDelegate>();
  photos->capturePhoto({}, delegate);
  session->stopRunning();
  // Both events were posted to the main queue from this thread, "will" by capturePhoto and then
  // the error by stopRunning, so their order is fixed.
  ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return delegate->events.size() == 2; },
                                            fnd::test::kWaitBound));
  EXPECT_EQ(delegate->events, (std::vector<std::string>{"will", "error"}));
  ASSERT_NE(delegate->error, nullptr);
  // Tells this failure from the one given for a session that was not running when asked.
  EXPECT_NE(delegate->error->localizedDescription().find("stopped"), std::string::npos);
}

// Set MIRVOK_CAMERA=v4l2:/dev/videoN to pick the camera; the first /dev/video* otherwise.
TEST_F(CaptureTest, ARealCameraDeliversFrames) {
  std::string path;
  // rfind with position 0 tests for a prefix. Dropping its five characters turns
  // "v4l2:/dev/video2" into "/dev/video2".
  if (const char* setting = std::getenv("MIRVOK_CAMERA"); setting && std::string(setting).rfind("v4l2:", 0) == 0)
    path = std::string(setting).substr(5);
  // Tries /dev/video0 to /dev/video7, and does nothing when the setting already named a path.
  for (int i = 0; i < 8 && path.empty(); ++i) {
    const std::string candidate = "/dev/video" + std::to_string(i);
    // Selects the overload of exists that reports an error through ec instead of throwing.
    std::error_code ec;
    if (std::filesystem::exists(candidate, ec)) path = candidate;
  }
  if (path.empty()) GTEST_SKIP() << "no V4L2 camera on this machine";
  const char* before = std::getenv("MIRVOK_CAMERA");
  // Copied because the setenv below may invalidate the pointer getenv returned. From here on,
  // before only tells whether the variable was set.
  const std::string saved = before ? before : "";
  setenv("MIRVOK_CAMERA", ("v4l2:" + path).c_str(), 1);
  CaptureDevice::setSyntheticCamera({});  // forgets the devices handed out so far
  auto device = CaptureDevice::defaultDevice(CaptureDevicePosition::back);
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(device->uniqueID(), "v4l2:" + path);
  auto session = CaptureSession::make();
  session->addInput(CaptureDeviceInput::make(device));
  auto output = CaptureVideoDataOutput::make();
  auto delegate = std::make_shared<SizeDelegate>();
  output->setSampleBufferDelegate(delegate, fnd::DispatchQueue::make("videoQueue"));
  session->addOutput(output);
  session->startRunning();
  // A device node can exist and still not open or give video, which says nothing about this code,
  // so the test is skipped.
  if (auto error = session->runtimeError()) {
    // Restored here because GTEST_SKIP returns from the test and never reaches the lines at the
    // end.
    if (before) setenv("MIRVOK_CAMERA", saved.c_str(), 1); else unsetenv("MIRVOK_CAMERA");
    GTEST_SKIP() << "the camera does not open here: " << error->localizedDescription();
  }
  // EXPECT and not ASSERT, so that a failure still goes on to stop the session and restore the
  // environment.
  EXPECT_TRUE(fnd::RunLoop::main().runUntil(
      [&] {
        std::lock_guard lock(delegate->mutex);
        return delegate->widths.size() >= 3;
      },
      fnd::test::kWaitBound));
  session->stopRunning();
  {
    std::lock_guard lock(delegate->mutex);
    for (size_t w : delegate->widths) EXPECT_GT(w, 0u);
  }
  if (before) setenv("MIRVOK_CAMERA", saved.c_str(), 1); else unsetenv("MIRVOK_CAMERA");
  // Drops the real device again, so later tests do not get it.
  CaptureDevice::setSyntheticCamera({});
}

}  // namespace
}  // namespace av
