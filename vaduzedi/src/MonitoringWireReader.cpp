/*
 * Supplies the layer's own sertype and serdata operations for the monitoring topics, plus static
 * helpers that create topics and readers on them and take their samples. Each received sample's
 * bytes are copied unchanged into one block behind a WireSerdata header; Accept then decodes them
 * to refuse malformed or oversized samples and to take the key. Equality and the keyed hash use
 * only that key, so each entity's GUID is one instance. Bytes are given back as they came, and no
 * typed sample is ever produced, so these readers are read with dds_takecdr.
 */
#include "MonitoringWireReader.h"

#include <dds/ddsi/ddsi_serdata.h>
#include <dds/ddsi/ddsi_sertype.h>
#include <dds/ddsi/q_radmin.h>
#include <dds/ddsrt/heap.h>
#include <dds/ddsrt/md5.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "KeyedHash.h"
#include "MonitoringTopics.h"
#include "RefusedRecords.h"

namespace vaduzedi {

namespace {

// The layer's sertype of one monitoring topic.
struct WireSertype {
  // Must stay first: Cyclone holds only the ddsi_sertype pointer, which the ops cast back to
  // WireSertype.
  ddsi_sertype c;
  MonitoringTopic topic;
};

// A received sample: its key (host order) and, for data and serialised
// keys, its bytes exactly as they came (header included), in the same block.
struct WireSerdata {
  // First for the same reason; the sample bytes follow the struct in the same allocation, which is
  // where Bytes() points.
  ddsi_serdata c;
  VaduzediMonitoring_Guid key;
  // 0 for a serdata made from a key hash or by to_untyped, which makes has_bytes false and
  // SampleBytes refuse it.
  uint32_t size;
  bool has_bytes;
  unsigned char* Bytes() { return reinterpret_cast<unsigned char*>(this + 1); }
  const unsigned char* Bytes() const { return reinterpret_cast<const unsigned char*>(this + 1); }
};

// Declared ahead so AsWire can compare against its address before the definition further down.
extern const ddsi_serdata_ops kSerdataOps;

// Recognises the layer's serdata by their ops table; for any other serdata it gives null, which
// the ops calling it treat as no key and no bytes.
const WireSerdata* AsWire(const ddsi_serdata* d) {
  return d != nullptr && d->ops == &kSerdataOps ? reinterpret_cast<const WireSerdata*>(d) : nullptr;
}

// The key's 16 bytes as on the wire: the prefix, then the entity id
// big-endian (the key hash of the type).
void KeyBytes(const VaduzediMonitoring_Guid& key, unsigned char out[16]) {
  // Example: entity id 0x01020304 becomes bytes 01 02 03 04 after the 12 prefix bytes, whatever
  // the host's byte order.
  std::memcpy(out, key.prefix, 12);
  for (int i = 0; i < 4; i++) out[12 + i] = static_cast<unsigned char>(key.entity_id >> (24 - 8 * i));
}

// Keys come from the network: their hash is keyed with the process's secret,
// so that no peer can choose keys that share one (see KeyedHash.h).
uint32_t KeyHash(const VaduzediMonitoring_Guid& key) {
  unsigned char bytes[16];
  KeyBytes(key, bytes);
  return KeyedHash::Of(bytes, sizeof bytes);
}

// A new serdata with room for `size` bytes; its key zeroed.
WireSerdata* NewSerdata(const ddsi_sertype* type, ddsi_serdata_kind kind, size_t size) {
  // size is stored in a uint32_t, so larger samples are refused before allocating.
  if (size > UINT32_MAX) return nullptr;
  void* block = ddsrt_malloc_s(sizeof(WireSerdata) + size);
  if (block == nullptr) return nullptr;
  auto* d = static_cast<WireSerdata*>(block);
  std::memset(d, 0, sizeof *d);
  ddsi_serdata_init(&d->c, type, kind);
  d->size = static_cast<uint32_t>(size);
  d->has_bytes = size > 0;
  return d;
}

void SetKey(WireSerdata* d, const VaduzediMonitoring_Guid& key) {
  d->key = key;
  // The sertype's base hash is mixed in so equal keys of different sertypes hash apart; a null
  // type contributes 0.
  d->c.hash = KeyHash(key) ^ (d->c.type ? d->c.type->serdata_basehash : 0);
}

// Checks the bytes of a new serdata: a whole sample (or a whole key), and
// takes its key; a refused one is freed and counted.
ddsi_serdata* Accept(WireSerdata* d) {
  // Owns d: on refusal it frees d and returns null, so the caller must not use d afterwards. Data
  // is decoded whole and key serdata only as a key; both yield the key set on the serdata.
  const auto* type = reinterpret_cast<const WireSertype*>(d->c.type);
  VaduzediMonitoring_Guid key;
  MonitoringWire wire;
  bool ok;
  if (d->c.kind == SDK_DATA) {
    ok = MonitoringDecoder::Decode(type->topic, d->Bytes(), d->size, wire);
    key = wire.key;
  } else {
    ok = MonitoringDecoder::DecodeKey(type->topic, d->Bytes(), d->size, key);
  }
  if (!ok) {
    CountRefused(Refusal::Malformed);
    ddsrt_free(d);
    return nullptr;
  }
  // Serialised keys carry no texts, so only data samples are checked against the text bounds.
  if (d->c.kind == SDK_DATA && !MonitoringWireWithinBounds(type->topic, &wire, true)) {
    // Refused here rather than after the take: such a sample never waits
    // in the reader's history.
    CountRefused(Refusal::Oversized);
    ddsrt_free(d);
    return nullptr;
  }
  SetKey(d, key);
  return &d->c;
}

// Compares decoded keys only, never bytes; a foreign serdata equals nothing, not even itself.
bool WireEqKey(const ddsi_serdata* a, const ddsi_serdata* b) {
  const WireSerdata* x = AsWire(a);
  const WireSerdata* y = AsWire(b);
  return x != nullptr && y != nullptr && std::memcmp(x->key.prefix, y->key.prefix, 12) == 0 &&
         x->key.entity_id == y->key.entity_id;
}

uint32_t WireGetSize(const ddsi_serdata* dcmn) {
  const WireSerdata* d = AsWire(dcmn);
  return d ? d->size : 0;
}

// The chain lists byte ranges [min, maxp1). Each fragment adds only the bytes past off, so
// overlaps are copied once: with size 200 and fragments [0,100) and [80,200), the first copies 100
// bytes, the second starts 20 bytes into its payload and copies the last 100. A fragment that
// starts beyond off or ends past size is skipped.
ddsi_serdata* WireFromSer(const ddsi_sertype* type, ddsi_serdata_kind kind, const nn_rdata* fragchain, size_t size) {
  WireSerdata* d = NewSerdata(type, kind, size);
  if (d == nullptr) return nullptr;
  // Copy the fragments in order; a gap (which Cyclone does not hand over)
  // would leave zeroes, and the decoder refuses or reads them as such.
  unsigned char* out = d->Bytes();
  if (size > 0) std::memset(out, 0, size);
  uint32_t off = 0;
  for (const nn_rdata* f = fragchain; f != nullptr; f = f->nextfrag) {
    if (f->maxp1 > off && f->min <= off && f->maxp1 <= size) {
      const unsigned char* payload = NN_RMSG_PAYLOADOFF(f->rmsg, NN_RDATA_PAYLOAD_OFF(f));
      std::memcpy(out + off, payload + (off - f->min), f->maxp1 - off);
      off = f->maxp1;
    }
  }
  return Accept(d);
}

// Concatenates the vectors up to size bytes; longer input is cut, shorter input leaves the tail
// zeroed, and Accept then judges the result.
ddsi_serdata* WireFromSerIov(const ddsi_sertype* type, ddsi_serdata_kind kind, ddsrt_msg_iovlen_t niov,
                             const ddsrt_iovec_t* iov, size_t size) {
  WireSerdata* d = NewSerdata(type, kind, size);
  if (d == nullptr) return nullptr;
  unsigned char* out = d->Bytes();
  size_t off = 0;
  for (ddsrt_msg_iovlen_t i = 0; i < niov && off < size; i++) {
    size_t n = iov[i].iov_len;
    if (n > size - off) n = size - off;
    std::memcpy(out + off, iov[i].iov_base, n);
    off += n;
  }
  if (off < size) std::memset(out + off, 0, size - off);
  return Accept(d);
}

ddsi_serdata* WireFromKeyhash(const ddsi_sertype* type, const ddsi_keyhash* keyhash) {
  // The key is 16 bytes, so the key hash is the key itself, big-endian.
  WireSerdata* d = NewSerdata(type, SDK_KEY, 0);
  if (d == nullptr) return nullptr;
  VaduzediMonitoring_Guid key;
  std::memcpy(key.prefix, keyhash->value, 12);
  const unsigned char* e = keyhash->value + 12;
  key.entity_id = (uint32_t{e[0]} << 24) | (uint32_t{e[1]} << 16) | (uint32_t{e[2]} << 8) | e[3];
  SetKey(d, key);
  return &d->c;
}

ddsi_serdata* WireFromSample(const ddsi_sertype*, ddsi_serdata_kind, const void*) {
  return nullptr;  // these readers never write
}

// Copies [off, off + sz) clipped to the stored size; with off past the end nothing is copied and
// buf is left untouched.
void WireToSer(const ddsi_serdata* dcmn, size_t off, size_t sz, void* buf) {
  const WireSerdata* d = AsWire(dcmn);
  if (d == nullptr || off > d->size) return;
  if (sz > d->size - off) sz = d->size - off;
  std::memcpy(buf, d->Bytes() + off, sz);
}

// Lends a pointer into the serdata's own block instead of copying, and takes a reference so the
// block outlives the loan; WireToSerUnref drops it. Ranges are clipped as in WireToSer.
ddsi_serdata* WireToSerRef(const ddsi_serdata* dcmn, size_t off, size_t sz, ddsrt_iovec_t* ref) {
  const WireSerdata* d = AsWire(dcmn);
  if (d == nullptr) {
    ref->iov_base = nullptr;
    ref->iov_len = 0;
    return ddsi_serdata_ref(dcmn);
  }
  if (off > d->size) off = d->size;
  if (sz > d->size - off) sz = d->size - off;
  ref->iov_base = const_cast<unsigned char*>(d->Bytes() + off);
  ref->iov_len = static_cast<ddsrt_iov_len_t>(sz);
  return ddsi_serdata_ref(dcmn);
}

void WireToSerUnref(ddsi_serdata* d, const ddsrt_iovec_t*) { ddsi_serdata_unref(d); }

bool WireToSample(const ddsi_serdata*, void*, void**, void*) { return false; /* only serialised takes */ }

// A key-only copy: initialised with the source's type, then detached from it, keeping the source's
// hash so it compares and hashes like the typed serdata it came from.
ddsi_serdata* WireToUntyped(const ddsi_serdata* dcmn) {
  const WireSerdata* src = AsWire(dcmn);
  if (src == nullptr) return nullptr;
  WireSerdata* d = NewSerdata(dcmn->type, SDK_KEY, 0);
  if (d == nullptr) return nullptr;
  d->c.type = nullptr;  // untyped: the key only
  d->key = src->key;
  d->c.hash = dcmn->hash;
  return &d->c;
}

bool WireUntypedToSample(const ddsi_sertype*, const ddsi_serdata*, void*, void**, void*) {
  return true;  // never used: these readers are read only through serialised takes
}

void WireFree(ddsi_serdata* d) { ddsrt_free(d); }

size_t WirePrint(const ddsi_sertype*, const ddsi_serdata* dcmn, char* buf, size_t size) {
  const int n = std::snprintf(buf, size, "(%u serialised bytes)", static_cast<unsigned>(WireGetSize(dcmn)));
  return n < 0 ? 0 : static_cast<size_t>(n);
}

// A foreign serdata yields 16 zero bytes. Otherwise the 16 key bytes are given raw, which
// WireFromKeyhash reads back, or their MD5 digest when force_md5 asks for it.
void WireGetKeyhash(const ddsi_serdata* dcmn, ddsi_keyhash* buf, bool force_md5) {
  const WireSerdata* d = AsWire(dcmn);
  if (d == nullptr) {
    std::memset(buf->value, 0, sizeof buf->value);
    return;
  }
  unsigned char key[16];
  KeyBytes(d->key, key);
  if (force_md5) {
    ddsrt_md5_state_t md5;
    ddsrt_md5_init(&md5);
    ddsrt_md5_append(&md5, key, sizeof key);
    ddsrt_md5_finish(&md5, buf->value);
  } else {
    std::memcpy(buf->value, key, sizeof key);
  }
}

// Zeroed first, so every op not set here is null.
ddsi_serdata_ops MakeSerdataOps() {
  ddsi_serdata_ops ops;
  std::memset(&ops, 0, sizeof ops);
  ops.eqkey = WireEqKey;
  ops.get_size = WireGetSize;
  ops.from_ser = WireFromSer;
  ops.from_ser_iov = WireFromSerIov;
  ops.from_keyhash = WireFromKeyhash;
  ops.from_sample = WireFromSample;
  ops.to_ser = WireToSer;
  ops.to_ser_ref = WireToSerRef;
  ops.to_ser_unref = WireToSerUnref;
  ops.to_sample = WireToSample;
  ops.to_untyped = WireToUntyped;
  ops.untyped_to_sample = WireUntypedToSample;
  ops.free = WireFree;
  ops.print = WirePrint;
  ops.get_keyhash = WireGetKeyhash;
  return ops;
}

const ddsi_serdata_ops kSerdataOps = MakeSerdataOps();

// Pairs with the new in NewSertype, after ddsi_sertype_fini undoes ddsi_sertype_init.
void SertypeFree(ddsi_sertype* st) {
  ddsi_sertype_fini(st);
  delete reinterpret_cast<WireSertype*>(st);
}

// No deserialised samples ever exist for these sertypes, so there is nothing to zero or free;
// realloc only nulls the pointers it is handed.
void SertypeZeroSamples(const ddsi_sertype*, void*, size_t) {}

void SertypeReallocSamples(void** ptrs, const ddsi_sertype*, void*, size_t, size_t count) {
  for (size_t i = 0; i < count; i++) ptrs[i] = nullptr;
}

void SertypeFreeSamples(const ddsi_sertype*, void**, size_t, dds_free_op_t) {}

bool SertypeEqual(const ddsi_sertype* a, const ddsi_sertype* b) {
  return reinterpret_cast<const WireSertype*>(a)->topic == reinterpret_cast<const WireSertype*>(b)->topic &&
         std::strcmp(a->type_name, b->type_name) == 0;
}

// For Cyclone's table of sertypes, which holds the layer's own six: the
// type name is the generated type's, never one that came from the network.
uint32_t SertypeHash(const ddsi_sertype* tp) {
  // Hashes the type name byte by byte (xor, then multiply) and mixes in the topic, so sertypes
  // sharing a type name but serving different topics hash apart.
  uint32_t h = 2166136261u;
  for (const char* p = tp->type_name; *p; p++) h = (h ^ static_cast<unsigned char>(*p)) * 16777619u;
  return h ^ (0x9e3779b9u * (1u + static_cast<uint32_t>(reinterpret_cast<const WireSertype*>(tp)->topic)));
}

ddsi_sertype_ops MakeSertypeOps() {
  ddsi_sertype_ops ops;
  std::memset(&ops, 0, sizeof ops);
  ops.version = ddsi_sertype_v0;
  ops.free = SertypeFree;
  ops.zero_samples = SertypeZeroSamples;
  ops.realloc_samples = SertypeReallocSamples;
  ops.free_samples = SertypeFreeSamples;
  ops.equal = SertypeEqual;
  ops.hash = SertypeHash;
  return ops;
}

const ddsi_sertype_ops kSertypeOps = MakeSertypeOps();

}  // namespace

// Out-of-class definitions of the constexpr members, needed before C++17 wherever they are
// odr-used.
constexpr uint32_t MonitoringWireReader::kBatch;
constexpr int32_t MonitoringWireReader::kMaxInstances;

ddsi_sertype* MonitoringWireReader::NewSertype(MonitoringTopic topic) {
  auto* st = new (std::nothrow) WireSertype;
  if (st == nullptr) return nullptr;
  KeyedHash::Prepare();  // not in the receive thread
  std::memset(&st->c, 0, sizeof st->c);
  st->topic = topic;
  ddsi_sertype_init(&st->c, MonitoringTopicDescriptor(topic)->m_typename, &kSertypeOps, &kSerdataOps, false);
  // Must agree with the data representation QoS that CreateReader sets.
  st->c.allowed_data_representation = DDS_DATA_REPRESENTATION_FLAG_XCDR1 | DDS_DATA_REPRESENTATION_FLAG_XCDR2;
  return &st->c;
}

dds_entity_t MonitoringWireReader::CreateTopic(dds_entity_t participant, MonitoringTopic topic,
                                               dds_entity_t typed_topic) {
  dds_qos_t* q = MonitoringTopicQos(topic);
  // dds_get_qos overwrites q with the typed topic's QoS; failing there returns before any sertype
  // is made.
  if (typed_topic > 0 && dds_get_qos(typed_topic, q) != DDS_RETCODE_OK) {
    dds_delete_qos(q);
    return DDS_RETCODE_BAD_PARAMETER;
  }
  ddsi_sertype* st = NewSertype(topic);
  if (st == nullptr) {
    dds_delete_qos(q);
    return DDS_RETCODE_OUT_OF_RESOURCES;
  }
  // The sertype is passed by address; on failure its reference is still the caller's and is
  // dropped here.
  const dds_entity_t t = dds_create_topic_sertype(participant, MonitoringTopicName(topic), &st, q, nullptr, nullptr);
  dds_delete_qos(q);
  if (t < 0) ddsi_sertype_unref(st);
  return t;
}

dds_entity_t MonitoringWireReader::CreateReader(dds_entity_t subscriber, dds_entity_t wire_topic,
                                                MonitoringTopic topic) {
  dds_qos_t* q = MonitoringTopicQos(topic);
  const dds_data_representation_id_t both[2] = {DDS_DATA_REPRESENTATION_XCDR1, DDS_DATA_REPRESENTATION_XCDR2};
  dds_qset_data_representation(q, 2, both);
  // Samples and samples per instance stay unlimited; with keep-last 1 each instance holds one
  // sample, so kMaxInstances bounds the history.
  dds_qset_resource_limits(q, DDS_LENGTH_UNLIMITED, kMaxInstances, DDS_LENGTH_UNLIMITED);
  const dds_entity_t r = dds_create_reader(subscriber, wire_topic, q, nullptr);
  dds_delete_qos(q);
  return r;
}

int32_t MonitoringWireReader::TakeBatch(dds_entity_t reader, ddsi_serdata** samples, dds_sample_info_t* infos) {
  // Any sample, view and instance state; up to kBatch, so samples and infos must each have room
  // for kBatch entries.
  return dds_takecdr(reader, samples, kBatch, infos, DDS_ANY_STATE);
}

void MonitoringWireReader::Release(ddsi_serdata** samples, int32_t n) {
  for (int32_t i = 0; i < n; i++) ddsi_serdata_unref(samples[i]);
}

// Points into the serdata's own block, so *data stays valid only while the caller holds its
// reference.
bool MonitoringWireReader::SampleBytes(const ddsi_serdata* sample, const void** data, uint32_t* size) {
  const WireSerdata* d = AsWire(sample);
  if (d == nullptr || !d->has_bytes) return false;
  *data = d->Bytes();
  *size = d->size;
  return true;
}

bool MonitoringWireReader::SampleKey(const ddsi_serdata* sample, VaduzediMonitoring_Guid& key) {
  const WireSerdata* d = AsWire(sample);
  if (d == nullptr) return false;
  key = d->key;
  return true;
}

}  // namespace vaduzedi
