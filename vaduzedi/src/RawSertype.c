/*
 * A Cyclone sertype and serdata pair that keep each received sample as its serialised bytes,
 * copied verbatim into a buffer padded to a multiple of 4. Each serdata also records the writer's
 * RTPS sequence number and a monotonic arrival time. Every sample compares equal by key and shares
 * the type's base hash, so a topic forms a single Cyclone instance. Conversion from and to typed
 * samples is refused, so only serialised takes work, and vaduzedi_raw_serdata_get is how callers
 * read the bytes and metadata.
 */
#include "RawSertype.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <dds/dds.h>
#include <dds/ddsrt/heap.h>
#include <dds/ddsrt/time.h>
#include <dds/ddsi/ddsi_sertype.h>
#include <dds/ddsi/ddsi_serdata.h>
#include <dds/ddsi/q_radmin.h>
#include <dds/ddsi/q_protocol.h>

struct raw_serdata {
  struct ddsi_serdata c;
  uint32_t size;
  uint64_t sequence;
  int64_t received;
  unsigned char* data; /* size rounded up to 4, the tail zeroed */
};

static const struct ddsi_serdata_ops raw_serdata_ops;

static struct raw_serdata* raw_serdata_new(const struct ddsi_sertype* type, enum ddsi_serdata_kind kind, size_t size) {
  /* This bound keeps size + 3 and the uint32_t size field from overflowing. */
  if (size > UINT32_MAX - 4) return NULL;
  struct raw_serdata* d = ddsrt_malloc_s(sizeof(*d));
  if (d == NULL) return NULL;
  /* Rounds up to a multiple of 4: a size of 5 gives 8, with bytes 5 to 7 zeroed. A size of 0 still
     gets a 4-byte, all-zero buffer. */
  const size_t padded = (size + 3) & ~(size_t)3;
  d->data = ddsrt_malloc_s(padded > 0 ? padded : 4);
  if (d->data == NULL) {
    ddsrt_free(d);
    return NULL;
  }
  memset(d->data + size, 0, (padded > 0 ? padded : 4) - size);
  ddsi_serdata_init(&d->c, type, kind);
  /* Every sample is the topic's one instance (raw_eqkey): nothing a peer
   * sends reaches the hash. */
  d->c.hash = type->serdata_basehash;
  d->size = (uint32_t)size;
  d->sequence = 0;
  /* Arrival is stamped at creation on the monotonic clock, which RawReader's time-based filter
     compares in nanoseconds. */
  d->received = ddsrt_time_monotonic().v;
  return d;
}

static bool raw_eqkey(const struct ddsi_serdata* a, const struct ddsi_serdata* b) {
  (void)a;
  (void)b;
  return true; /* one instance per topic */
}

static uint32_t raw_get_size(const struct ddsi_serdata* d) { return ((const struct raw_serdata*)d)->size; }

static struct ddsi_serdata* raw_from_ser(const struct ddsi_sertype* type, enum ddsi_serdata_kind kind,
                                         const struct nn_rdata* fragchain, size_t size) {
  struct raw_serdata* d = raw_serdata_new(type, kind, size);
  if (d == NULL) return NULL;
  uint32_t off = 0;
  /* A fragment is copied only if it reaches past the bytes already copied, starts at or before
     that point, and ends within size. Example: size 10 with fragments [0,6) and [4,10) copies 6
     bytes, then bytes 6 to 9 taken from offset 2 of the second fragment. Any gap left over is
     zero-filled. */
  for (const struct nn_rdata* f = fragchain; f != NULL; f = f->nextfrag) {
    if (f->maxp1 > off && f->min <= off && f->maxp1 <= size) {
      const unsigned char* payload = NN_RMSG_PAYLOADOFF(f->rmsg, NN_RDATA_PAYLOAD_OFF(f));
      memcpy(d->data + off, payload + (off - f->min), f->maxp1 - off);
      off = f->maxp1;
    }
  }
  if (off < size) memset(d->data + off, 0, size - off);
  /* The DATA or DATA_FRAG submessage is still in the receive buffer, its
   * header already in host byte order. */
  if (fragchain != NULL && fragchain->submsg_zoff != 0) {
    const Data_DataFrag_common_t* sm =
        (const Data_DataFrag_common_t*)NN_RMSG_PAYLOADOFF(fragchain->rmsg, NN_RDATA_SUBMSG_OFF(fragchain));
    if (sm->smhdr.submessageId == SMID_DATA || sm->smhdr.submessageId == SMID_DATA_FRAG)
      d->sequence = ((uint64_t)(uint32_t)sm->writerSN.high << 32) | sm->writerSN.low;
  }
  return &d->c;
}

static struct ddsi_serdata* raw_from_ser_iov(const struct ddsi_sertype* type, enum ddsi_serdata_kind kind,
                                             ddsrt_msg_iovlen_t niov, const ddsrt_iovec_t* iov, size_t size) {
  struct raw_serdata* d = raw_serdata_new(type, kind, size);
  if (d == NULL) return NULL;
  size_t off = 0;
  /* Concatenates the iovecs in order, clipping at size; a shortfall is zero-filled. */
  for (ddsrt_msg_iovlen_t i = 0; i < niov && off < size; i++) {
    size_t n = iov[i].iov_len;
    if (n > size - off) n = size - off;
    memcpy(d->data + off, iov[i].iov_base, n);
    off += n;
  }
  if (off < size) memset(d->data + off, 0, size - off);
  return &d->c;
}

static struct ddsi_serdata* raw_from_keyhash(const struct ddsi_sertype* type, const struct ddsi_keyhash* keyhash) {
  (void)keyhash;
  /* A key-only serdata with no bytes; the keyhash is ignored because every sample is the one
     instance. */
  struct raw_serdata* d = raw_serdata_new(type, SDK_KEY, 0);
  return d ? &d->c : NULL;
}

static struct ddsi_serdata* raw_from_sample(const struct ddsi_sertype* type, enum ddsi_serdata_kind kind,
                                            const void* sample) {
  (void)type;
  (void)kind;
  (void)sample;
  return NULL; /* capture readers never write */
}

static void raw_to_ser(const struct ddsi_serdata* dcmn, size_t off, size_t sz, void* buf) {
  const struct raw_serdata* d = (const struct raw_serdata*)dcmn;
  /* Reads are clamped to the padded length, so an offset past it copies nothing and a long request
     is shortened. */
  const size_t padded = (d->size + 3u) & ~3u;
  if (off > padded) return;
  if (sz > padded - off) sz = padded - off;
  memcpy(buf, d->data + off, sz);
}

static struct ddsi_serdata* raw_to_ser_ref(const struct ddsi_serdata* dcmn, size_t off, size_t sz,
                                           ddsrt_iovec_t* ref) {
  const struct raw_serdata* d = (const struct raw_serdata*)dcmn;
  const size_t padded = (d->size + 3u) & ~3u;
  if (off > padded) off = padded;
  if (sz > padded - off) sz = padded - off;
  ref->iov_base = d->data + off;
  ref->iov_len = (ddsrt_iov_len_t)sz;
  /* The extra reference keeps the bytes alive until raw_to_ser_unref releases it. */
  return ddsi_serdata_ref(dcmn);
}

static void raw_to_ser_unref(struct ddsi_serdata* d, const ddsrt_iovec_t* ref) {
  (void)ref;
  ddsi_serdata_unref(d);
}

static bool raw_to_sample(const struct ddsi_serdata* d, void* sample, void** bufptr, void* buflim) {
  (void)d;
  (void)sample;
  (void)bufptr;
  (void)buflim;
  return false; /* only serialised takes */
}

static struct ddsi_serdata* raw_to_untyped(const struct ddsi_serdata* dcmn) {
  /* The copy carries no bytes, only the source's hash, which agrees with the single-instance
     scheme. */
  struct raw_serdata* d = raw_serdata_new(dcmn->type, SDK_KEY, 0);
  if (d == NULL) return NULL;
  d->c.type = NULL; /* untyped: a key only */
  d->c.hash = dcmn->hash;
  return &d->c;
}

static bool raw_untyped_to_sample(const struct ddsi_sertype* type, const struct ddsi_serdata* d, void* sample,
                                  void** bufptr, void* buflim) {
  (void)type;
  (void)d;
  (void)sample;
  (void)bufptr;
  (void)buflim;
  return true; /* the key is empty */
}

static void raw_free(struct ddsi_serdata* dcmn) {
  struct raw_serdata* d = (struct raw_serdata*)dcmn;
  ddsrt_free(d->data);
  ddsrt_free(d);
}

static size_t raw_print(const struct ddsi_sertype* type, const struct ddsi_serdata* dcmn, char* buf, size_t size) {
  (void)type;
  const struct raw_serdata* d = (const struct raw_serdata*)dcmn;
  /* Returns snprintf's result, which is the length the text would need even when buf is too small. */
  return (size_t)snprintf(buf, size, "(%u serialised bytes)", d->size);
}

static void raw_get_keyhash(const struct ddsi_serdata* d, struct ddsi_keyhash* buf, bool force_md5) {
  (void)d;
  (void)force_md5;
  /* The keyhash is the same for every sample, consistent with raw_eqkey. */
  memset(buf, 0, sizeof(*buf));
}

static const struct ddsi_serdata_ops raw_serdata_ops = {
    .eqkey = raw_eqkey,
    .get_size = raw_get_size,
    .from_ser = raw_from_ser,
    .from_ser_iov = raw_from_ser_iov,
    .from_keyhash = raw_from_keyhash,
    .from_sample = raw_from_sample,
    .to_ser = raw_to_ser,
    .to_ser_ref = raw_to_ser_ref,
    .to_ser_unref = raw_to_ser_unref,
    .to_sample = raw_to_sample,
    .to_untyped = raw_to_untyped,
    .untyped_to_sample = raw_untyped_to_sample,
    .free = raw_free,
    .print = raw_print,
    .get_keyhash = raw_get_keyhash,
#ifdef DDS_HAS_SHM
    .get_sample_size = NULL,
    .from_iox_buffer = NULL,
#endif
};

static void raw_sertype_free(struct ddsi_sertype* st) {
  ddsi_sertype_fini(st);
  ddsrt_free(st);
}

/* No deserialised samples ever exist for this type, so the sample hooks do nothing; realloc only
   nulls the pointers. */
static void raw_zero_samples(const struct ddsi_sertype* d, void* samples, size_t count) {
  (void)d;
  (void)samples;
  (void)count;
}

static void raw_realloc_samples(void** ptrs, const struct ddsi_sertype* d, void* old, size_t oldcount,
                                size_t count) {
  (void)d;
  (void)old;
  (void)oldcount;
  for (size_t i = 0; i < count; i++) ptrs[i] = NULL;
}

static void raw_free_samples(const struct ddsi_sertype* d, void** ptrs, size_t count, dds_free_op_t op) {
  (void)d;
  (void)ptrs;
  (void)count;
  (void)op;
}

static bool raw_sertype_equal(const struct ddsi_sertype* a, const struct ddsi_sertype* b) {
  /* Two raw sertypes are equal when their names and keyedness match. */
  return a->typekind_no_key == b->typekind_no_key && strcmp(a->type_name, b->type_name) == 0;
}

/* For Cyclone's table of sertypes: one per topic the operator captures. */
static uint32_t raw_sertype_hash(const struct ddsi_sertype* tp) {
  /* A 32-bit FNV-1a hash of the type name, combined with the keyless flag. */
  uint32_t h = 2166136261u;
  for (const char* p = tp->type_name; *p; p++) h = (h ^ (unsigned char)*p) * 16777619u;
  return h ^ tp->typekind_no_key;
}

static const struct ddsi_sertype_ops raw_sertype_ops = {
    .version = ddsi_sertype_v0,
    .arg = NULL,
    .free = raw_sertype_free,
    .zero_samples = raw_zero_samples,
    .realloc_samples = raw_realloc_samples,
    .free_samples = raw_free_samples,
    .equal = raw_sertype_equal,
    .hash = raw_sertype_hash,
    .type_id = NULL,
    .type_map = NULL,
    .type_info = NULL,
    .derive_sertype = NULL,
    .get_serialized_size = NULL,
    .serialize_into = NULL,
};

/* The sertype is zeroed before init. keyed is stored inverted, as typekind_no_key. */
struct ddsi_sertype* vaduzedi_raw_sertype_new(const char* type_name, bool keyed) {
  if (type_name == NULL) return NULL;
  struct ddsi_sertype* st = ddsrt_malloc_s(sizeof(*st));
  if (st == NULL) return NULL;
  memset(st, 0, sizeof(*st));
  ddsi_sertype_init(st, type_name, &raw_sertype_ops, &raw_serdata_ops, !keyed);
  /* Both XCDR versions are accepted as they come. */
  st->allowed_data_representation = DDS_DATA_REPRESENTATION_FLAG_XCDR1 | DDS_DATA_REPRESENTATION_FLAG_XCDR2;
  return st;
}

bool vaduzedi_raw_serdata_get(const struct ddsi_serdata* dcmn, const void** data, uint32_t* size, uint64_t* sequence,
                              int64_t* received) {
  /* The ops pointer check means only this file's serdata is ever cast. The returned pointer stays
     valid while the caller holds a reference. */
  if (dcmn == NULL || dcmn->ops != &raw_serdata_ops) return false;
  const struct raw_serdata* d = (const struct raw_serdata*)dcmn;
  *data = d->data;
  *size = d->size;
  *sequence = d->sequence;
  *received = d->received;
  return true;
}
