// The shell's GLib owners: a record tied to a signal handler lives exactly as
// long as its object (the dialogs' records rely on it), and the owners free
// what they hold on every way out.
#include "shell/gobject_ptr.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <memory>

namespace kelvane::shell {
namespace {

struct Counts {
  int seen = 0;
  int deleted = 0;
};

// Stands for a dialog's record: counts the signals it sees and its deletion.
struct Record {
  explicit Record(Counts& c) : counts(&c) {}
  Record(const Record&) = delete;
  Record& operator=(const Record&) = delete;
  ~Record() { ++counts->deleted; }
  Counts* counts;
};

void on_cancelled(GCancellable*, gpointer data) { ++static_cast<Record*>(data)->counts->seen; }

TEST(ConnectOwnedTest, TheRecordGoesWithItsObjectAnsweredOrNot) {
  struct Case {
    const char* name;
    int emissions;  // signals before the object goes
  };
  const Case cases[] = {{"never answered", 0}, {"answered", 1}};
  for (const Case& c : cases) {
    Counts counts;
    GCancellable* object = g_cancellable_new();
    connect_owned(object, "cancelled", G_CALLBACK(on_cancelled), std::make_unique<Record>(counts));
    for (int i = 0; i < c.emissions; ++i) g_cancellable_cancel(object);
    EXPECT_EQ(counts.seen, c.emissions) << c.name;
    EXPECT_EQ(counts.deleted, 0) << c.name;
    g_object_unref(object);
    EXPECT_EQ(counts.deleted, 1) << c.name;
  }
}

// A widget's destroy disposes it while others may still hold it: the record
// is freed then, and a signal after that does not reach it.
TEST(ConnectOwnedTest, ASignalAfterDisposeFindsNoRecord) {
  Counts counts;
  GCancellable* object = g_cancellable_new();
  connect_owned(object, "cancelled", G_CALLBACK(on_cancelled), std::make_unique<Record>(counts));
  g_object_run_dispose(G_OBJECT(object));
  EXPECT_EQ(counts.deleted, 1);
  g_cancellable_cancel(object);
  EXPECT_EQ(counts.seen, 0);
  g_object_unref(object);
  EXPECT_EQ(counts.deleted, 1);
}

TEST(OwnedTest, FreesOnEveryWayOutAndHandsOverOnRelease) {
  int freed = 0;
  auto count_free = [](gpointer p) { ++*static_cast<int*>(p); };
  {
    GBytesPtr bytes(g_bytes_new_with_free_func("x", 1, count_free, &freed));
    GBytesPtr moved = std::move(bytes);
    EXPECT_EQ(freed, 0);
  }
  EXPECT_EQ(freed, 1);
  GBytesPtr kept(g_bytes_new_with_free_func("x", 1, count_free, &freed));
  GBytes* raw = kept.release();
  EXPECT_EQ(freed, 1);
  g_bytes_unref(raw);
  EXPECT_EQ(freed, 2);

  GObject* object = G_OBJECT(g_cancellable_new());
  g_object_add_weak_pointer(object, reinterpret_cast<gpointer*>(&object));
  { GObjectPtr<GObject> owner(object); }
  EXPECT_EQ(object, nullptr);
}

}  // namespace
}  // namespace kelvane::shell
