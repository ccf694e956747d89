#pragma once
// A virtual USB board of the second family whose endpoint 2 is the one member of the
// interchangeable endpoint pool, offered in the framework's resource pool for the board's life.
#include <gtest/gtest.h>

#include <optional>

#include "platform/rslay/tResourcePool.h"
#include "source/acqrn/zarvo/orvik/tOrvikLeafPools.h"
#include "source/firmware/tVanticEndpointManager.h"
#include "source/toolbox/tInterchangeableResourcePool.h"
#include "tests/acqpm/usbPrimitiveBoard.h"

namespace nACQTEST {

class tUsbEndpointBoard : public nTest::tUsbPrimitiveBoard {
 public:
  static constexpr u32 kEndpoint = 2;

  tUsbEndpointBoard() {
    nERTRC100::tStatus2 status;
    endpoint.emplace(dispatcher, pool, kEndpoint, &description, status);
    endpointPool.emplace(&*endpoint);
    endpoints.addMember({&*endpointPool, 0});
    endpointIdentifier.setText("VanticEndpointManager", status);
    nRSLAY100::tResourcePool::instance(status)->addResource(&endpointIdentifier, &endpoints, status);
    EXPECT_EQ(status.getCode(), 0);
  }
  ~tUsbEndpointBoard() {
    nERTRC100::tStatus2 status;
    nRSLAY100::tResourcePool::instance(status)->removeResource(&endpointIdentifier, status, 1);
  }
  tUsbEndpointBoard(const tUsbEndpointBoard&) = delete;
  tUsbEndpointBoard& operator=(const tUsbEndpointBoard&) = delete;

  // Offers `leaf` under the endpoints' identifier in place of their pool; null offers the pool again.
  void offerEndpoints(nRSLAY100::iLeafResourcePool* leaf) {
    nERTRC100::tStatus2 status;
    nRSLAY100::tResourcePool& resources = *nRSLAY100::tResourcePool::instance(status);
    resources.removeResource(&endpointIdentifier, status, 1);
    resources.addResource(&endpointIdentifier, leaf != nullptr ? leaf : &endpoints, status);
    EXPECT_EQ(status.getCode(), 0);
  }

  nACQRT100::tOrvikBoardDescription description;
  std::optional<nACQRT100::tVanticEndpointManager> endpoint;
  std::optional<nACQRT100::tExclusiveLeafPool<nACQRT100::tVanticEndpointManager>> endpointPool;
  nACQRT100::tInterchangeableResourcePool endpoints;
  nRSLAY100::tGeneralIdentifier endpointIdentifier;
};

}  // namespace nACQTEST
