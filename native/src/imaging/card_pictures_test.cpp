// Card pictures: the size rule, the cache's key and bound, the scaler on
// good and broken files, and the workers sharing one making per key.
#include "imaging/card_pictures.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>
#include <vector>
#include <vips/vips8>

#include "imaging/card_picture_scaler.h"
#include "imaging/card_picture_size.h"
#include "imaging/picture_cache.h"

namespace kelvane {
namespace {

namespace fs = std::filesystem;

// Gives each test its own folder under /tmp, removed with everything in it when the object goes
// out of scope.
class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/kelvane-cards-XXXXXX";
    // mkdtemp writes the chosen name into tmpl in place; on failure the path stays empty.
    path_ = ::mkdtemp(tmpl) ? tmpl : "";
  }
  ~TempDir() { fs::remove_all(path_); }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Replaces the whole file with bytes; the stream is a temporary, so it is flushed and closed
// before the function returns.
void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

Fd open_file(const std::string& path) { return Fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)); }

// Builds the key the way a caller would from stat: the size in bytes and the modification time in
// nanoseconds (seconds times 10^9 plus the nanosecond part), so rewriting the file gives a
// different key.
PictureKey key_of(const std::string& path, int box) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return {path, static_cast<uint64_t>(st.st_size),
          static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec, box};
}

// Counts regular files only, so subfolders of the cache folder are left out of the count.
size_t files_in(const std::string& dir) {
  size_t n = 0;
  for (const auto& e : fs::directory_iterator(dir)) n += e.is_regular_file() ? 1 : 0;
  return n;
}

// --- the size rule -------------------------------------------------------

TEST(CardPictureSizeTest, PictureCoversTheCardAreaLongerSideAtMostTwice) {
  // The area of a box is the box wide and three quarters of it high.
  struct Case {
    int w, h, box;
    // Traced for 1024 by 768 at 250: the area is 250 by 188, cover = max(250/1024, 188/768) ≈
    // 0.2448, cap = 500/1024 ≈ 0.49, so the sides round to 251 and 188.
    std::optional<PictureDims> want;
  } cases[] = {
      {800, 800, 256, PictureDims{256, 256}},    // a rendered 3D thumbnail: the width covers
      {1600, 1200, 200, PictureDims{200, 150}},  // a 4:3 cover: exactly the area
      {1920, 1080, 240, PictureDims{320, 180}},  // a 16:9 photo: the height covers
      {1024, 768, 250, PictureDims{251, 188}},   // the area's height rounded up
      {768, 1024, 250, PictureDims{250, 333}},   // portrait: the width covers
      {4000, 500, 250, PictureDims{500, 63}},    // a strip: the longer side caps it
      {800, 800, 1024, std::nullopt},            // never enlarged
      {256, 256, 256, std::nullopt},             // already the size
      {256, 150, 256, std::nullopt},             // lower than the area: never enlarged
      {85, 256, 250, std::nullopt},              // a raster thumbnail narrower than the box
      {300, 299, 256, PictureDims{256, 255}},
      {10000, 1, 16, PictureDims{32, 1}},  // a side never drops below 1
      {0, 100, 256, std::nullopt},
  };
  // For the 4000 by 500 strip at 250, the cover factor 188/500 = 0.376 is capped by 500/4000 =
  // 0.125, giving 500 by 62.5, which rounds to 63.
  for (const Case& c : cases) {
    EXPECT_EQ(card_picture_dims(c.w, c.h, c.box), c.want) << c.w << "x" << c.h << " for " << c.box;
  }
}

// A parameter counts only when its name is exactly "size": "sizes" and "xsize" are skipped,
// percent escapes are not decoded, signs are refused, and more than four digits fail before any
// value is formed.
TEST(CardPictureSizeTest, BoxComesOnlyFromAWellFormedSizeParameter) {
  struct Case {
    const char* query;
    std::optional<int> want;
  } cases[] = {
      {"size=256", 256},
      {"v=2&size=64", 64},
      {"size=16", 16},
      {"size=1024", 1024},
      {"size=0256", 256},
      {"", std::nullopt},
      {"size=", std::nullopt},
      {"size=15", std::nullopt},
      {"size=1025", std::nullopt},
      {"size=99999", std::nullopt},
      {"size=12a", std::nullopt},
      {"size=+64", std::nullopt},
      {"size=-64", std::nullopt},
      {"sizes=64", std::nullopt},
      {"xsize=64", std::nullopt},
      {"size=2%35%36", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(card_box_from_query(c.query), c.want) << c.query;
}

// --- the cache -----------------------------------------------------------

TEST(PictureCacheTest, KeyNameChangesWithEveryPartOfTheKey) {
  const PictureKey base{"/v/images/m.png", 1000, 1'700'000'000'000'000'000, 256};
  const std::string name = picture_key_name(base);
  EXPECT_EQ(name.size(), 37u);
  EXPECT_TRUE(name.ends_with(".webp"));
  EXPECT_EQ(picture_key_name(base), name);
  // Each copy changes one part of the key (path, size, time or box), and each must give another
  // name.
  PictureKey other[] = {base, base, base, base};
  other[0].source_path = "/v/images/n.png";
  other[1].source_size = 1001;
  other[2].source_mtime_ns += 1;
  other[3].box = 512;
  for (const PictureKey& k : other) EXPECT_NE(picture_key_name(k), name);
  // Parts don't run into each other: "a" + "1..." is not "a1" + "...".
  EXPECT_NE(picture_key_name({"/a", 12, 3, 256}), picture_key_name({"/a1", 2, 3, 256}));
}

// XDG_CACHE_HOME is used only when it is set, non-empty and absolute; otherwise HOME/.cache is
// used, and there is no folder at all when HOME is missing or relative.
TEST(PictureCacheTest, FolderFollowsXdgCacheHomeElseHome) {
  struct Case {
    const char* xdg;
    const char* home;
    std::optional<std::string> want;
  } cases[] = {
      {"/x/cache", "/h", "/x/cache/kelvane/card-pictures"},
      {nullptr, "/h", "/h/.cache/kelvane/card-pictures"},
      {"", "/h", "/h/.cache/kelvane/card-pictures"},
      {"relative/cache", "/h", "/h/.cache/kelvane/card-pictures"},
      {nullptr, "relative", std::nullopt},
      {nullptr, nullptr, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(card_picture_cache_dir(c.xdg, c.home), c.want)
        << (c.xdg ? c.xdg : "(none)") << " " << (c.home ? c.home : "(none)");
  }
}

TEST(PictureCacheTest, KeepsWithinItsBoundRemovingTheLeastRecentlyUsed) {
  TempDir tmp;
  const std::string dir = tmp / "cache/kelvane/card-pictures";
  // A bound of 1000 bytes holds three 300-byte entries (900) but not a fourth (1200), so storing
  // one more must evict one.
  PictureCache cache(dir, 1000);
  auto key = [](int i) { return PictureKey{"/p" + std::to_string(i), 1, 1, 256}; };
  for (int i = 0; i < 3; ++i)
    ASSERT_EQ(cache.store(key(i), std::string(300, 'a' + i)), std::nullopt);
  EXPECT_EQ(cache.total_bytes(), 900u);
  ASSERT_NE(cache.find(key(0)), nullptr);  // 0 is now the most recently used

  // Because key 0 was just read, the least recently used entry is key 1, and it goes to bring the
  // total back to 900.
  ASSERT_EQ(cache.store(key(3), std::string(300, 'd')), std::nullopt);
  EXPECT_LE(cache.total_bytes(), 1000u);
  EXPECT_EQ(cache.find(key(1)), nullptr);  // the oldest use went first
  ASSERT_NE(cache.find(key(0)), nullptr);
  EXPECT_EQ(*cache.find(key(0)), std::string(300, 'a'));
  EXPECT_NE(cache.find(key(2)), nullptr);
  EXPECT_NE(cache.find(key(3)), nullptr);
  EXPECT_EQ(files_in(dir), 3u);

  // Replacing an entry counts its new size only.
  ASSERT_EQ(cache.store(key(3), std::string(100, 'e')), std::nullopt);
  // Keys 0, 2 and 3 now hold 300 + 300 + 100 = 700 bytes.
  EXPECT_EQ(cache.total_bytes(), 700u);
  // An entry larger than the whole bound is not kept, and the rest stay.
  ASSERT_EQ(cache.store(key(9), std::string(1001, 'z')), std::nullopt);
  EXPECT_EQ(cache.find(key(9)), nullptr);
  EXPECT_LE(cache.total_bytes(), 1000u);

  // Another run on the same folder finds what is there and keeps the bound.
  PictureCache again(dir, 1000);
  EXPECT_EQ(again.total_bytes(), cache.total_bytes());
  EXPECT_NE(again.find(key(3)), nullptr);
  for (const auto& e : fs::directory_iterator(dir)) {
    EXPECT_TRUE(e.path().filename().string().ends_with(".webp"))
        << e.path();  // nothing staged left
  }
}

TEST(PictureCacheTest, EntryRemovedBehindItsBackIsAMiss) {
  TempDir tmp;
  PictureCache cache(tmp.path(), 1 << 20);
  const PictureKey k{"/p", 1, 1, 256};
  ASSERT_EQ(cache.store(k, "bytes"), std::nullopt);
  fs::remove(tmp / picture_key_name(k));
  EXPECT_EQ(cache.find(k), nullptr);
  // The miss also takes the lost entry out of the total.
  EXPECT_EQ(cache.total_bytes(), 0u);
}

TEST(PictureCacheTest, UnusableFolderFailsTheStoreAndFindsNothing) {
  TempDir tmp;
  write_file(tmp / "file", "x");
  // The cache folder would have to sit inside a regular file, so it can never be created.
  PictureCache cache(tmp / "file/cards", 1 << 20);
  const PictureKey k{"/p", 1, 1, 256};
  EXPECT_NE(cache.store(k, "bytes"), std::nullopt);
  EXPECT_EQ(cache.find(k), nullptr);
}

// --- the scaler on libvips -----------------------------------------------

class ScalerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // VIPS_INIT runs in every test's setup, and a nonzero result fails the test there.
    if (VIPS_INIT("card_pictures_test") != 0) FAIL() << "vips";
  }
  // A w by h picture with structure, saved in the format `suffix` names.
  std::string picture(const std::string& name, int w, int h, int bands, const char* suffix) {
    vips::VImage xy = vips::VImage::xyz(w, h);
    // Band 0 is (7x + 3y) mod 256, so the picture is not flat and the encoders have detail to
    // keep.
    vips::VImage one = ((xy[0] * 7 + xy[1] * 3) % 256).cast(VIPS_FORMAT_UCHAR);
    std::vector<vips::VImage> planes;
    planes.reserve(static_cast<size_t>(bands));
    // Each further band is band 0 shifted by 40 per band, giving distinct grey, RGB or alpha
    // planes.
    for (int b = 0; b < bands; ++b) planes.push_back(b == 0 ? one : (one + b * 40) % 256);
    void* buf = nullptr;
    size_t len = 0;
    // The suffix picks the saver, so ".jpg" gives JPEG bytes even when the file is named .png.
    vips::VImage::bandjoin(planes).cast(VIPS_FORMAT_UCHAR).write_to_buffer(suffix, &buf, &len);
    std::string bytes(static_cast<char*>(buf), len);
    // The buffer comes from GLib's allocator, so it is released with g_free.
    g_free(buf);
    write_file(tmp_ / name, bytes);
    return tmp_ / name;
  }
  TempDir tmp_;
};

// The expected sizes follow the size rule: cover.webp at 300 has cover = max(300/900, 225/1200) =
// 1/3 and cap = 600/1200 = 0.5, giving 300 by 400.
TEST_F(ScalerTest, ScalesPicturesByContentAndKeepsAlpha) {
  struct Case {
    const char* name;
    int w, h, bands;
    const char* format;
    int box;
    int want_w, want_h;
  } cases[] = {
      {"thumb.png", 800, 800, 4, ".png", 256, 256, 256},       // a rendered 3D thumbnail
      {"jpeg-data.png", 1024, 768, 3, ".jpg", 250, 251, 188},  // JPEG bytes under a .png name
      {"cover.webp", 900, 1200, 3, ".webp", 300, 300, 400},
      {"anim.gif", 640, 480, 3, ".gif", 120, 120, 90},
      {"grey.png", 600, 600, 1, ".png", 200, 200, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = picture(c.name, c.w, c.h, c.bands, c.format);
    Fd fd = open_file(path);
    // Taken before scaling so the comparison below can show that no read moved the shared file
    // offset.
    const off_t before = ::lseek(fd.get(), 0, SEEK_CUR);
    const std::string webp = scale_card_picture(fd.get(), c.box);
    ASSERT_FALSE(webp.empty());
    EXPECT_EQ(::lseek(fd.get(), 0, SEEK_CUR), before);  // the caller's offset left alone
    vips::VImage out = vips::VImage::new_from_buffer(webp.data(), webp.size(), "");
    // The output is recognised as WebP by its content, whatever the source format was.
    EXPECT_EQ(vips_foreign_find_load_buffer(webp.data(), webp.size()),
              std::string("VipsForeignLoadWebpBuffer"));
    // Within one pixel, since the library's own rounding may differ from the size rule's.
    EXPECT_NEAR(out.width(), c.want_w, 1);
    EXPECT_NEAR(out.height(), c.want_h, 1);
    // Only 2- and 4-band sources carry alpha, and the scaled WebP must keep it.
    EXPECT_EQ(out.has_alpha(), c.bands == 4 || c.bands == 2);
  }
}

// The workers scale at once: many pictures of many sizes on many threads.
// With libvips's run-time generated vector code (liborc) the process died
// now and then under that load; a crash here fails the whole run.
TEST_F(ScalerTest, ManyThreadsScaleAtOnce) {
  const std::string path = picture("many.png", 400, 300, 4, ".png");
  constexpr int kThreads = 8;
  constexpr int kEach = 100;
  std::atomic<int> empty{0};
  std::vector<std::thread> threads;
  threads.reserve(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        Fd fd = open_file(path);
        // Boxes run from 40 to 239; even at 239 the area is 239 by 180 and cover = max(0.5975,
        // 0.6) = 0.6 for the 400 by 300 picture, so every call must give bytes.
        if (scale_card_picture(fd.get(), 40 + (t * kEach + i) % 200).empty()) ++empty;
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(empty.load(), 0);
}

TEST_F(ScalerTest, GivesNothingForBrokenSmallOrUnknownFiles) {
  const std::string good = picture("good.png", 800, 800, 3, ".png");
  std::string bytes;
  {
    std::ifstream in(good, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  std::string huge_chunk = bytes;  // the first chunk claims 2 GiB
  // Byte 8 is the high byte of the first chunk's big-endian length, which follows the eight-byte
  // signature.
  huge_chunk[8] = '\x7f';
  // Half the file: the pixel data ends early, making a truncated picture.
  write_file(tmp_ / "cut.png", bytes.substr(0, bytes.size() / 2));
  write_file(tmp_ / "chunk.png", huge_chunk);
  write_file(tmp_ / "text.png", "not a picture at all, just some text");
  write_file(tmp_ / "empty.png", "");
  // The first 40 bytes: the signature and header chunk, then only the start of the next chunk.
  write_file(tmp_ / "head-only.png", bytes.substr(0, 40));
  // At box 256, cover = max(256/100, 192/100) = 2.56, which is not below 1, so no smaller picture
  // is made.
  picture("small.png", 100, 100, 3, ".png");
  picture("drawing.tif", 800, 800, 3, ".tif");  // not a kind scaled for cards
  for (const char* name : {"cut.png", "chunk.png", "text.png", "empty.png", "head-only.png",
                           "small.png", "drawing.tif"}) {
    Fd fd = open_file(tmp_ / name);
    ASSERT_TRUE(fd.ok()) << name;
    EXPECT_EQ(scale_card_picture(fd.get(), 256), "") << name;
  }
  // A descriptor of -1 fails the first pread, so the content check gives nothing.
  EXPECT_EQ(scale_card_picture(-1, 256), "");
}

// --- the workers ---------------------------------------------------------

struct Answer {
  // What one answer carried: the shared picture, and whether the request's file came back open.
  std::shared_ptr<const std::string> picture;
  bool source_back = false;
};

// Collects the answers of requests.
class Answers {
 public:
  CardPictures::Done done() {
    // Runs on a worker thread, so the record is made under the lock, and waiters are woken on each
    // arrival.
    return [this](CardPictureAnswer a) {
      std::lock_guard lock(mutex_);
      got_.push_back({a.picture, a.source.ok()});
      arrived_.notify_all();
    };
  }
  std::vector<Answer> wait_for(size_t n) {
    std::unique_lock lock(mutex_);
    // Waits up to 60 seconds and returns a copy of whatever has arrived, so callers check the
    // count themselves.
    arrived_.wait_for(lock, std::chrono::seconds(60), [&] { return got_.size() >= n; });
    return got_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<Answer> got_;
};

TEST(CardPicturesTest, SameFileIsAnsweredFromTheCacheAndAReplacedOneIsMadeAgain) {
  TempDir tmp;
  const std::string source = tmp / "m.png";
  write_file(source, "first thumbnail");
  std::atomic<int> made{0};
  // Counts makings and echoes the file's contents and the box, so each answer shows which contents
  // were scaled.
  auto scaler = [&](int fd, int box) {
    ++made;
    char buf[64] = {};
    ssize_t n = ::pread(fd, buf, sizeof buf, 0);
    return "scaled(" + std::string(buf, n > 0 ? n : 0) + ")@" + std::to_string(box);
  };
  const std::string dir = tmp / "cache";
  {
    Answers answers;  // outlives the workers that answer into it
    CardPictures pictures(std::make_unique<PictureCache>(dir, 1 << 20), scaler, 2);
    pictures.request(open_file(source), key_of(source, 256), answers.done());
    // Waiting here makes the second request come after the first picture is stored, so it is a
    // cache hit and does not share the first making.
    answers.wait_for(1);
    pictures.request(open_file(source), key_of(source, 256), answers.done());
    auto got = answers.wait_for(2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(made, 1);
    ASSERT_NE(got[1].picture, nullptr);
    EXPECT_EQ(*got[1].picture, "scaled(first thumbnail)@256");
    EXPECT_TRUE(got[1].source_back);

    // The thumbnail is saved again: a new key (size and time), a new picture.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    write_file(source, "second, longer thumbnail");
    pictures.request(open_file(source), key_of(source, 256), answers.done());
    got = answers.wait_for(3);
    EXPECT_EQ(made, 2);
    EXPECT_EQ(*got[2].picture, "scaled(second, longer thumbnail)@256");
  }
  // A later run finds it in the cache.
  Answers answers;
  // A new instance with one worker on the same folder, with the earlier count kept, shows that the
  // stored picture lasts across runs.
  CardPictures again(std::make_unique<PictureCache>(dir, 1 << 20), scaler, 1);
  again.request(open_file(source), key_of(source, 256), answers.done());
  auto got = answers.wait_for(1);
  EXPECT_EQ(made, 2);
  EXPECT_EQ(*got[0].picture, "scaled(second, longer thumbnail)@256");
}

TEST(CardPicturesTest, BrokenSourceIsAnsweredAsItIsAndNothingIsCached) {
  TempDir tmp;
  const std::string source = tmp / "broken.png";
  write_file(source, "\x89PNG\r\n\x1a\n but nothing after");
  const std::string dir = tmp / "cache";
  Answers answers;
  // The real scaler is used: a PNG signature followed by text cannot be decoded, so it gives an
  // empty result.
  CardPictures pictures(std::make_unique<PictureCache>(dir, 1 << 20), scale_card_picture, 2);
  pictures.request(open_file(source), key_of(source, 256), answers.done());
  auto got = answers.wait_for(1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].picture, nullptr);
  EXPECT_TRUE(got[0].source_back);  // for the answer of the stored file itself
  // An empty result is never stored, so the cache folder stays empty.
  EXPECT_EQ(files_in(dir), 0u);
}

TEST(CardPicturesTest, ConcurrentRequestsForOnePictureMakeItOnce) {
  // Runs once with a cache and once without, since sharing a making must not depend on the cache.
  for (bool cached : {true, false}) {
    SCOPED_TRACE(cached ? "with a cache" : "without a cache");
    TempDir tmp;
    const std::string source = tmp / "m.png";
    write_file(source, "thumbnail");
    std::atomic<int> made{0};
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // The scaler holds every making until release, so all requests for the 256 key arrive while
    // the first making is still pending, and they join it.
    auto scaler = [&](int, int) {
      ++made;
      released.wait();
      return std::string("scaled");
    };
    auto cache = cached ? std::make_unique<PictureCache>(tmp / "cache", 1 << 20) : nullptr;
    Answers answers;
    // Four workers let the 512 key start on another worker while the 256 making is blocked.
    CardPictures pictures(std::move(cache), scaler, 4);
    constexpr int kRequests = 12;
    std::vector<std::thread> callers;
    callers.reserve(kRequests);
    for (int i = 0; i < kRequests; ++i) {
      callers.emplace_back(
          [&] { pictures.request(open_file(source), key_of(source, 256), answers.done()); });
    }
    for (std::thread& t : callers) t.join();
    // Another picture goes on meanwhile on another worker.
    pictures.request(open_file(source), key_of(source, 512), answers.done());
    // Released only after every request was made, so each one found the shared entry still
    // pending.
    release.set_value();
    auto got = answers.wait_for(kRequests + 1);
    ASSERT_EQ(got.size(), static_cast<size_t>(kRequests + 1));
    // Two makings for 13 requests, one per key.
    EXPECT_EQ(made, 2);
    for (const Answer& a : got) {
      ASSERT_NE(a.picture, nullptr);
      EXPECT_EQ(*a.picture, "scaled");
      EXPECT_TRUE(a.source_back);
    }
  }
}

TEST(CardPicturesTest, ThrowingScalerAnswersTheStoredFile) {
  TempDir tmp;
  const std::string source = tmp / "m.png";
  write_file(source, "thumbnail");
  Answers answers;
  // No cache and a scaler that always throws: make catches the exception and answers with no
  // picture.
  CardPictures pictures(
      nullptr, [](int, int) -> std::string { throw std::runtime_error("boom"); }, 1);
  pictures.request(open_file(source), key_of(source, 256), answers.done());
  auto got = answers.wait_for(1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].picture, nullptr);
  EXPECT_TRUE(got[0].source_back);
}

}  // namespace
}  // namespace kelvane
