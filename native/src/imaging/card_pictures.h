// Card pictures made on worker threads: the page's grid asks for a stored
// thumbnail or cover at the size of its card (see card_picture_size.h), and
// gets a scaled copy from the picture cache, or one made now with the image
// library and stored in the cache, or, when no smaller picture can be made,
// word to answer the stored file as it is.
//
// Requests are answered newest first, so the cards in view when the page
// scrolls fast are made before the ones it scrolled past. Requests for one
// key (waiting or being made) share one making: the picture is made once
// and every request gets it.
//
// Threading: request() may be called from any thread and never blocks on a
// making; `done` runs on a worker thread, once per request. The destructor
// stops the workers after the makings under way; requests still waiting are
// dropped without their `done` being called.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "imaging/picture_cache.h"
#include "platform/unique_fd.h"

namespace kelvane {

// What a scaler gives for an open picture file and a box: the scaled
// picture's bytes (WebP), or an empty text when no smaller picture is made
// (the picture is small enough already, isn't one that is scaled here, or
// can't be decoded).
using CardPictureScaler = std::function<std::string(int fd, int box)>;

// The scaler of the imaging module (libvips), opened on its first use. It
// reads PNG, JPEG, GIF and WebP pictures, found by their content, and
// refuses pictures whose decoded pixels would need more than 512 MiB.
CardPictureScaler module_card_picture_scaler();

struct CardPictureAnswer {
  // The scaled picture (WebP), shared between the requests of one key; null
  // when the stored file is to be answered as it is.
  std::shared_ptr<const std::string> picture;
  // The request's own open stored file, handed back.
  Fd source;
};

class CardPictures {
 public:
  using Done = std::function<void(CardPictureAnswer)>;

  // Makes pictures with `scale` on `workers` threads (at least one) and
  // keeps them in `cache` (none: every picture is made anew).
  CardPictures(std::unique_ptr<PictureCache> cache, CardPictureScaler scale, unsigned workers);
  ~CardPictures();
  CardPictures(const CardPictures&) = delete;
  CardPictures& operator=(const CardPictures&) = delete;

  // The workers for this machine: half its hardware threads, from 1 to 4.
  static unsigned default_workers();

  // Asks for the picture of the open stored file `source` described by
  // `key` (its path, size and modification time, and the box).
  void request(Fd source, PictureKey key, Done done);

 private:
  struct Waiting {
    Fd source;
    Done done;
  };
  struct Pending {
    PictureKey key;
    std::vector<Waiting> waiting;
  };

  void work();
  std::shared_ptr<const std::string> make(const PictureKey& key, int fd);

  const std::unique_ptr<PictureCache> cache_;
  const CardPictureScaler scale_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::unordered_map<std::string, Pending> pending_;  // by entry name
  std::vector<std::string> order_;                    // names not yet started, newest last
  std::vector<std::thread> threads_;
};

}  // namespace kelvane
