#include "gui/toolkit/BitmapManager.h"

#include "platform/gui/CBitmap.h"

BitmapManager::Cache BitmapManager::cache_;
int BitmapManager::registerCount_ = 0;

CBitmap* BitmapManager::lookup(int id, bool transparent) {
  auto found = cache_.bitmaps.find(id);
  if (found != cache_.bitmaps.end()) return found->second;
  auto* bitmap = new CBitmap(id);
  if (transparent) bitmap->setTransparentColor(MakeCColor(0, 255, 0, 0));
  cache_.bitmaps.emplace(id, bitmap);
  return bitmap;
}

CBitmap* BitmapManager::getBitmap(int id) { return lookup(id, false); }

CBitmap* BitmapManager::getTransparentBitmap(int id) { return lookup(id, true); }

void BitmapManager::regist() { ++registerCount_; }

void BitmapManager::unregist() {
  if (--registerCount_ == 0) forgetAll();
}

void BitmapManager::forgetAll() {
  for (auto& [id, bitmap] : cache_.bitmaps) bitmap->forget();
  cache_.bitmaps.clear();
}
