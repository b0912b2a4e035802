// SHA-256 (FIPS 180-4), streamed: the page's ?song mode reports the digest of
// the samples it produced.
#pragma once

#include <cstddef>
#include <cstdint>

struct Sha256 {
    uint32_t state[8];
    uint64_t length;        // bytes hashed so far
    uint8_t block[64];      // the partial block, length % 64 bytes of it
};

void sha256_init(Sha256& h);
void sha256_update(Sha256& h, const void* data, size_t size);
// The digest as 64 lower-case hex digits and a final 0.
void sha256_hex(Sha256& h, char out[65]);
