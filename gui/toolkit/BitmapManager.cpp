/*
 * Loads pictures on first request, shares them by id and gives them up when the count of
 * registered editors falls to zero. Each regist needs exactly one unregist, or the count never
 * meets zero at the right time.
 */
#include "gui/toolkit/BitmapManager.h"

#include "platform/gui/CBitmap.h"

BitmapManager::Cache BitmapManager::cache_;

BitmapManager::Cache::~Cache() {
  const std::lock_guard<std::mutex> guard(lock);
  forgetAll();
}

void BitmapManager::Cache::forgetAll() {
  for (auto& [id, bitmap] : bitmaps) bitmap->forget();
  bitmaps.clear();
}

CBitmap* BitmapManager::lookup(int id, bool transparent) {
  const std::lock_guard<std::mutex> guard(cache_.lock);
  auto found = cache_.bitmaps.find(id);
  // A hit returns before the transparent flag is looked at, so the flag matters only for a new
  // picture.
  if (found != cache_.bitmaps.end()) return found->second;
  auto* bitmap = new CBitmap(id);
  if (transparent) bitmap->setTransparentColor(MakeCColor(0, 255, 0, 0));
  cache_.bitmaps.emplace(id, bitmap);
  return bitmap;
}

CBitmap* BitmapManager::getBitmap(int id) { return lookup(id, false); }

CBitmap* BitmapManager::getTransparentBitmap(int id) { return lookup(id, true); }

void BitmapManager::regist() {
  const std::lock_guard<std::mutex> guard(cache_.lock);
  ++cache_.editors;
}

void BitmapManager::unregist() {
  const std::lock_guard<std::mutex> guard(cache_.lock);
  if (--cache_.editors == 0) cache_.forgetAll();
}
