// Builders of the QoS rows of the writer, reader and participant grid pages:
// CreateQosProperty appends the rows, SetVisibleQosProperty shows or hides the
// rows that only a full QoS record carries, SetQosProperty fills the rows from
// one middleware record. Rows are found by name; a row a page lacks is skipped.
#pragma once

#include <wx/propgrid/propgridiface.h>

#include "vaduzedi.h"

template <typename T>
void CreateQosProperty(wxPropertyGridInterface* page);
template <>
void CreateQosProperty<dds_DataWriterQos>(wxPropertyGridInterface* page);
template <>
void CreateQosProperty<dds_DataReaderQos>(wxPropertyGridInterface* page);
template <>
void CreateQosProperty<dds_DomainParticipantQos>(wxPropertyGridInterface* page);

template <typename T>
void SetVisibleQosProperty(wxPropertyGridInterface* page);
template <>
void SetVisibleQosProperty<dds_DataWriterQos>(wxPropertyGridInterface* page);
template <>
void SetVisibleQosProperty<dds_DataReaderQos>(wxPropertyGridInterface* page);
template <>
void SetVisibleQosProperty<dds_PublicationBuiltinTopicData>(wxPropertyGridInterface* page);
template <>
void SetVisibleQosProperty<dds_SubscriptionBuiltinTopicData>(wxPropertyGridInterface* page);

template <typename T>
void SetQosProperty(wxPropertyGridInterface* page, const T& record);
template <>
void SetQosProperty<dds_DataWriterQos>(wxPropertyGridInterface* page,
                                       const dds_DataWriterQos& record);
template <>
void SetQosProperty<dds_PublicationBuiltinTopicData>(wxPropertyGridInterface* page,
                                                     const dds_PublicationBuiltinTopicData& record);
template <>
void SetQosProperty<dds_DataReaderQos>(wxPropertyGridInterface* page,
                                       const dds_DataReaderQos& record);
template <>
void SetQosProperty<dds_SubscriptionBuiltinTopicData>(
    wxPropertyGridInterface* page, const dds_SubscriptionBuiltinTopicData& record);
template <>
void SetQosProperty<dds_DomainParticipantQos>(wxPropertyGridInterface* page,
                                              const dds_DomainParticipantQos& record);
