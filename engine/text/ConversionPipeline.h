#pragma once
// A conversion: one decoder, an ordered chain of modules and one encoder, fed
// one byte at a time. The pipeline owns its stages.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/text/CodeDecoder.h"
#include "engine/text/CodeEncoder.h"
#include "engine/text/ConversionModule.h"

class ConversionPipeline {
public:
  ConversionPipeline();
  ~ConversionPipeline();
  ConversionPipeline(const ConversionPipeline&) = delete;
  ConversionPipeline& operator=(const ConversionPipeline&) = delete;

  CodeDecoder* getDecoder() const { return decoder_.get(); }
  // Each answers the stage it replaces, which the caller then owns.
  CodeDecoder* setDecoder(CodeDecoder* decoder);
  CodeEncoder* setEncoder(CodeEncoder* encoder);
  // -1 for a null module, 0 once appended.
  int addModule(ConversionModule* module);

  // Bytes the buffer given to feed must hold; 0 without decoder or encoder.
  int bufferSize() const;
  // Decodes one byte (or CodeDecoder::END_MARKER) and appends what comes out
  // at buffer[position ...]; answers the byte count, or -1 without decoder or
  // encoder.
  int feed(int byte, uint8_t* buffer, int& position);

private:
  int pass(CodeChar* record, size_t module, uint8_t* buffer, int& position, bool& endSeen);

  std::unique_ptr<CodeDecoder> decoder_;
  std::vector<std::unique_ptr<ConversionModule>> modules_;
  std::unique_ptr<CodeEncoder> encoder_;
};
