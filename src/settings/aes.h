#pragma once

#include <cstdint>

// AES-128 block cipher (FIPS-197), one 16-byte block at a time.
namespace Aes {

struct Context {
    uint8_t roundKey[176];  // 44 words of the expanded key
    uint8_t iv[16];         // kept with the context; single-block use ignores it
};

void init(Context *context, const uint8_t key[16], const uint8_t iv[16]);
void encryptBlock(const Context *context, uint8_t block[16]);
void decryptBlock(const Context *context, uint8_t block[16]);

} // namespace Aes
