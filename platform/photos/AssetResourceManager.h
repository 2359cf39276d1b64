#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "platform/foundation/Data.h"
#include "platform/photos/Asset.h"
#include "platform/photos/PhotosError.h"

namespace ph {

using RequestID = int32_t;

// PHAssetResourceRequestOptions.
struct AssetResourceRequestOptions {
  // Without it a cloud-only original fails with networkAccessRequired (3164).
  bool networkAccessAllowed = false;
  // Download progress 0…1 of a cloud-only original.
  std::function<void(double)> progressHandler;
};

// PHAssetResourceManager: a resource's bytes in chunks. Handlers run on the library's request
// queue; the completion comes once, with nullptr on success.
class AssetResourceManager {
 public:
  static std::shared_ptr<AssetResourceManager> defaultManager();

  RequestID requestData(const AssetResource& resource, const AssetResourceRequestOptions& options,
                        std::function<void(const fnd::Data& chunk)> dataReceived,
                        std::function<void(ErrorRef)> completion);
  // The completion gets userCancelled (3072) unless the request had already ended.
  void cancelDataRequest(RequestID request);

 private:
  struct Request;
  std::mutex mutex_;
  RequestID next_ = 1;
  std::map<RequestID, std::shared_ptr<Request>> requests_;
  void finish(RequestID id);
};

}  // namespace ph
