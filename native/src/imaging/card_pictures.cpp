// The scaler comes from the imaging module, opened on the first picture that
// is not in the cache, for the reason thumbnail.cpp gives: libvips and its
// codecs stay out of start-up.
#include "imaging/card_pictures.h"

#include <algorithm>
#include <cstdio>

#include "imaging/card_picture_scaler.h"
#include "platform/modules.h"

namespace kelvane {
namespace {

CardPictureScaleFn module_scaler() {
  static std::once_flag once;
  static CardPictureScaleFn loaded = nullptr;
  std::call_once(once, [] {
    auto entry = open_module_entry("libkelvane-imaging.so", KELVANE_IMAGING_MODULE_BUILT,
                                   "kelvane_card_picture_entry");
    if (!entry) {
      // Without the module the cards show the stored pictures; say why once.
      std::fprintf(stderr, "kelvane: card pictures are off: %s\n", entry.error().c_str());
      return;
    }
    loaded = reinterpret_cast<decltype(&kelvane_card_picture_entry)>(*entry)();
  });
  return loaded;
}

}  // namespace

CardPictureScaler module_card_picture_scaler() {
  return [](int fd, int box) -> std::string {
    CardPictureScaleFn scale = module_scaler();
    return scale ? scale(fd, box) : std::string();
  };
}

CardPictures::CardPictures(std::unique_ptr<PictureCache> cache, CardPictureScaler scale,
                           unsigned workers)
    : cache_(std::move(cache)), scale_(std::move(scale)) {
  for (unsigned i = 0; i < std::max(1u, workers); ++i) {
    try {
      threads_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
      break;
    }
  }
}

CardPictures::~CardPictures() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : threads_) t.join();
}

unsigned CardPictures::default_workers() {
  return std::clamp(std::thread::hardware_concurrency() / 2, 1u, 4u);
}

void CardPictures::request(Fd source, PictureKey key, Done done) {
  const std::string name = picture_key_name(key);
  {
    std::lock_guard lock(mutex_);
    auto [it, added] = pending_.try_emplace(name);
    if (added) {
      it->second.key = std::move(key);
      order_.push_back(name);
    }
    it->second.waiting.push_back({std::move(source), std::move(done)});
    if (!added) return;  // joins the making of the same picture
  }
  wake_.notify_one();
}

std::shared_ptr<const std::string> CardPictures::make(const PictureKey& key, int fd) {
  if (cache_) {
    if (auto hit = cache_->find(key)) return hit;
  }
  std::string bytes;
  try {
    bytes = scale_(fd, key.box);
  } catch (...) {
    bytes.clear();
  }
  if (bytes.empty()) return nullptr;
  if (cache_) (void)cache_->store(key, bytes);  // a picture not kept is still answered
  return std::make_shared<const std::string>(std::move(bytes));
}

void CardPictures::work() {
  for (;;) {
    std::string name;
    PictureKey key;
    int fd = -1;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stop_ || !order_.empty(); });
      if (stop_) return;
      name = std::move(order_.back());
      order_.pop_back();
      const Pending& pending = pending_.at(name);
      key = pending.key;
      fd = pending.waiting.front().source.get();  // stays open until answered
    }
    std::shared_ptr<const std::string> picture = make(key, fd);
    std::vector<Waiting> waiting;
    {
      std::lock_guard lock(mutex_);
      auto it = pending_.find(name);
      waiting = std::move(it->second.waiting);
      pending_.erase(it);
    }
    for (Waiting& w : waiting) {
      try {
        w.done({picture, std::move(w.source)});
      } catch (...) {
        // A caller's failure stays with that request.
      }
    }
  }
}

}  // namespace kelvane
