#include "gui/toolkit/BitmapManager.h"

#include "platform/gui/CBitmap.h"

std::map<int, CBitmap*> BitmapManager::bitmaps_;
int BitmapManager::registerCount_ = 0;

CBitmap* BitmapManager::lookup(int id, bool transparent) {
  auto found = bitmaps_.find(id);
  if (found != bitmaps_.end()) return found->second;
  auto* bitmap = new CBitmap(id);
  if (transparent) bitmap->setTransparentColor(MakeCColor(0, 255, 0, 0));
  bitmaps_.emplace(id, bitmap);
  return bitmap;
}

CBitmap* BitmapManager::getBitmap(int id) { return lookup(id, false); }

CBitmap* BitmapManager::getTransparentBitmap(int id) { return lookup(id, true); }

void BitmapManager::regist() { ++registerCount_; }

void BitmapManager::unregist() {
  if (--registerCount_ == 0) forgetAll();
}

void BitmapManager::forgetAll() {
  for (auto& [id, bitmap] : bitmaps_) bitmap->forget();
  bitmaps_.clear();
}
