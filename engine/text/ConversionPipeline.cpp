/*
 * A conversion is driven one input byte at a time. feed asks the decoder for that byte's records
 * and sends each one alone through the modules, in the order addModule appended them. What the
 * last module answers goes to the encoder, and the bytes written are summed. Stages are held in
 * unique_ptrs; setDecoder and setEncoder release the old stage before taking the new one, so the
 * old stage is not destroyed.
 */
#include "engine/text/ConversionPipeline.h"

ConversionPipeline::ConversionPipeline() = default;
ConversionPipeline::~ConversionPipeline() = default;

CodeDecoder* ConversionPipeline::setDecoder(CodeDecoder* decoder) {
  CodeDecoder* previous = decoder_.release();
  decoder_.reset(decoder);
  return previous;
}

CodeEncoder* ConversionPipeline::setEncoder(CodeEncoder* encoder) {
  CodeEncoder* previous = encoder_.release();
  encoder_.reset(encoder);
  return previous;
}

int ConversionPipeline::addModule(ConversionModule* module) {
  if (!module) return -1;
  modules_.emplace_back(module);
  return 0;
}

// With one record per stage and UnicodeEncoder's 8 bytes, the size is 1 × 1 × 8 = 8.
int ConversionPipeline::bufferSize() const {
  if (!decoder_ || !encoder_) return 0;
  int size = decoder_->expansion();
  for (const auto& m : modules_) size *= m->expansion();
  return size * encoder_->maxBytes();
}

// Runs one record through the modules from `module` on and encodes what
// comes out, in order.
int ConversionPipeline::pass(CodeChar* record, size_t module, uint8_t* buffer, int& position,
                             bool& endSeen) {
  if (module == modules_.size()) {
    endSeen = endSeen || record->set == CS_END;
    return encoder_->encode(record, buffer, position);
  }
  int written = 0;
  for (CodeChar* r = modules_[module]->convert(record); r;) {
    CodeChar* next = r->next;
    written += pass(r, module + 1, buffer, position, endSeen);
    r = next;
  }
  return written;
}

int ConversionPipeline::feed(int byte, uint8_t* buffer, int& position) {
  if (!decoder_ || !encoder_) return -1;
  int written = 0;
  for (CodeChar* r = decoder_->decode(byte); r;) {
    CodeChar* next = r->next;
    // Cutting the link stops the first module from answering this decoder record together with its
    // later siblings, which would otherwise be encoded twice.
    r->next = nullptr;
    const bool endIn = r->set == CS_END;
    bool endOut = false;
    written += pass(r, 0, buffer, position, endOut);
    // The end of input survives every chain, even one that rewrote it.
    if (endIn && !endOut) {
      CodeChar end;
      end.code = end.origin = -1;
      end.set = CS_END;
      written += encoder_->encode(&end, buffer, position);
    }
    r = next;
  }
  return written;
}
