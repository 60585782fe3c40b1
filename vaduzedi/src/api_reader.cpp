// C API: data readers and their loaned takes.
#include "LayerApi.h"

using namespace vaduzedi;

extern "C" {

// Every entry point in this file resolves the C handle with FindReader and returns
// dds_RETCODE_BAD_PARAMETER when no Reader matches, so an unknown or null handle never reaches a
// Reader object.
int dds_DataReader_set_listener(_dds_DataReader* reader, const dds_DataReaderListener* listener,
                                dds_StatusMask mask) {
  std::shared_ptr<Reader> r = FindReader(reader);
  if (!r) return dds_RETCODE_BAD_PARAMETER;
  r->SetListener(listener, mask);
  return dds_RETCODE_OK;
}

int dds_DataReader_set_listener_context(_dds_DataReader* reader, void* context) {
  std::shared_ptr<Reader> r = FindReader(reader);
  if (!r) return dds_RETCODE_BAD_PARAMETER;
  r->SetListenerContext(context);
  return dds_RETCODE_OK;
}

void* dds_DataReader_get_listener_context(_dds_DataReader* reader) {
  std::shared_ptr<Reader> r = FindReader(reader);
  // An unknown handle yields nullptr here instead of an error code.
  return r ? r->GetListenerContext() : nullptr;
}

_dds_Subscriber* dds_DataReader_get_subscriber(_dds_DataReader* reader) {
  std::shared_ptr<Reader> r = FindReader(reader);
  return r ? r->GetSubscriber()->Handle() : nullptr;
}

int dds_DataReader_take(_dds_DataReader* reader, dds_DataSeq* data, dds_SampleInfoSeq* infos, int32_t max_samples,
                        uint32_t sample_states, uint32_t view_states, uint32_t instance_states) {
  // A data sequence that holds no loan is emptied before the reader lookup, so it reads as empty
  // even when the handle turns out to be bad. A loaned sequence keeps its items here.
  if (data && !data->loan) data->items.clear();
  // The info sequence is cleared by the data sequence's loan flag, not its own, so the two are
  // cleared or kept together. With no data sequence at all, the infos are cleared.
  if (infos && !(data && data->loan)) infos->items.clear();
  std::shared_ptr<Reader> r = FindReader(reader);
  if (!r) return dds_RETCODE_BAD_PARAMETER;
  return r->Take(data, infos, max_samples, sample_states, view_states, instance_states);
}

int dds_DataReader_return_loan(_dds_DataReader* reader, dds_DataSeq* data, dds_SampleInfoSeq* infos) {
  std::shared_ptr<Reader> r = FindReader(reader);
  if (!r) return dds_RETCODE_BAD_PARAMETER;
  return r->ReturnLoan(data, infos);
}

}  // extern "C"
