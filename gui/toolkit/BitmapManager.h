#pragma once
// The process-wide cache of the editor's pictures by resource id, shared by every editor of every
// plug-in instance in the process. A picture is loaded at its first request and then handed to
// every component that shows that id; the cache holds one reference of each, released when the
// last editor object unregisters (editor objects live as long as their plug-in instance, so the
// pictures outlive the opening and closing of windows).
//
// Threads: instances are made and ended on any host thread, so editors register and unregister
// on any thread; the pictures are asked for on the GUI thread. One lock guards the count and the
// cache together: the last editor's release of the pictures and a new editor's register and first
// requests never overlap, so a picture is never released under an editor that counts. Its holder
// takes only the pictures' report-once lock (a picture that cannot be found).

#include <map>
#include <mutex>

class CBitmap;

class BitmapManager {
 public:
  BitmapManager() = delete;

  static CBitmap* getBitmap(int id);
  // The same lookup; a picture that this call loads skips pure green (0, 255, 0). The cache is
  // keyed by id alone: whichever call loads an id decides whether it has the transparent colour.
  static CBitmap* getTransparentBitmap(int id);

  // Each editor object registers in its constructor and unregisters in its destructor; the last
  // one to go empties the cache.
  static void regist();
  static void unregist();

 private:
  static CBitmap* lookup(int id, bool transparent);

  // The cache's references, released by the last editor, or when the process ends with editors
  // still alive (a host that exits without closing its plug-ins).
  struct Cache {
    ~Cache();
    // Under the lock.
    void forgetAll();

    std::mutex lock;
    int editors = 0;
    std::map<int, CBitmap*> bitmaps;
  };

  static Cache cache_;
};
