// Entity factory, durability service and resource limits rows.
#include "DurabilityServiceProperty.h"
#include "EntityFactoryProperty.h"
#include "QosGridFixture.h"
#include "ResourceLimitsProperty.h"

namespace {

using FurtherPolicyPropertyTest = QosGridFixture;

// Builds a durability service record in field order. The kind is taken as an int so the tests can
// pass kinds outside the enum, such as 7 and -1.
dds_DurabilityServiceQosPolicy Service(dds_Duration_t delay, int kind, int32_t depth,
                                       int32_t samples, int32_t instances, int32_t perInstance) {
  return {delay,      static_cast<dds_HistoryQosPolicyKind>(kind), depth, samples, instances,
          perInstance};
}

struct ServiceCase {
  dds_DurabilityServiceQosPolicy value;
  const char* text;
};

// The summary nests the duration text, shows the kind's label, and shows -1 counts as
// LENGTH_UNLIMITED while -2 stays a number. Kinds outside the table (7 and -1) leave history_kind
// empty.
TEST_F(FurtherPolicyPropertyTest, DurabilityServiceSummaries) {
  const ServiceCase cases[] = {
      {Service({0, 0}, 0, 0, 0, 0, 0),
       "{ service_cleanup_delay: { sec: 0, nanosec: 0 }, history_kind: KEEP_LAST, "
       "history_depth: 0, max_samples: 0, max_instances: 0, max_samples_per_instance: 0 }"},
      {Service({0x7FFFFFFF, 0xFFFFFFFFu}, 1, -1, 100, -1, -2),
       "{ service_cleanup_delay: { sec: INFINITE, nanosec: INFINITE }, history_kind: KEEP_ALL, "
       "history_depth: LENGTH_UNLIMITED, max_samples: 100, max_instances: LENGTH_UNLIMITED, "
       "max_samples_per_instance: -2 }"},
      {Service({-1, 5}, 7, 1, 2, 3, 4),
       "{ service_cleanup_delay: { sec: INFINITE, nanosec: 5 }, history_kind: , "
       "history_depth: 1, max_samples: 2, max_instances: 3, max_samples_per_instance: 4 }"},
      {Service({1, 1}, -1, 1, 2, 3, 4),
       "{ service_cleanup_delay: { sec: 1, nanosec: 1 }, history_kind: , "
       "history_depth: 1, max_samples: 2, max_instances: 3, max_samples_per_instance: 4 }"},
  };
  for (const auto& c : cases) {
    // A fresh row per case, deleted again so the name "ds" can be reused.
    auto* row = Add(new DurabilityServiceProperty("ds", "ds", c.value));
    EXPECT_EQ(Text(row), c.text);
    EXPECT_EQ(row->GetValue().GetType(), "dds_DurabilityServiceQosPolicy");
    m_page->DeleteProperty(row);
  }
}

TEST_F(FurtherPolicyPropertyTest, DurabilityServiceChildrenFollowEverySetValue) {
  auto* row = Add(new DurabilityServiceProperty("ds", "ds", Service({0, 0}, 0, 0, 0, 0, 0)));
  const char* labels[] = {"service cleanup delay", "history kind",  "history depth",
                          "max samples",           "max instances", "max samples per instance"};
  // ASSERT guards the Item(i) reads in the loop.
  ASSERT_EQ(row->GetChildCount(), 6u);
  for (unsigned int i = 0; i < 6; ++i) {
    EXPECT_EQ(row->Item(i)->GetLabel(), labels[i]);
    EXPECT_EQ(row->Item(i)->GetBaseName(), labels[i]);
  }
  // Created with -1, the depth child now holds the record's 0.
  EXPECT_EQ(Row("ds.history depth")->GetValue().GetLong(), 0);
  EXPECT_EQ(Text(Row("ds.history depth")), "0");

  wxVariant next;
  next << Service({2, 3}, 1, 5, 6, -1, 8);
  // After SetValue every child shows its own field: kind 1 as KEEP_ALL and max_instances -1 as
  // LENGTH_UNLIMITED.
  row->SetValue(next);
  EXPECT_EQ(Text(Row("ds.service cleanup delay")), "{ sec: 2, nanosec: 3 }");
  EXPECT_EQ(Text(Row("ds.history kind")), "KEEP_ALL");
  EXPECT_EQ(Text(Row("ds.history depth")), "5");
  EXPECT_EQ(Text(Row("ds.max samples")), "6");
  EXPECT_EQ(Text(Row("ds.max instances")), "LENGTH_UNLIMITED");
  EXPECT_EQ(Text(Row("ds.max samples per instance")), "8");
  EXPECT_EQ(Text(row),
            "{ service_cleanup_delay: { sec: 2, nanosec: 3 }, history_kind: KEEP_ALL, "
            "history_depth: 5, max_samples: 6, max_instances: LENGTH_UNLIMITED, "
            "max_samples_per_instance: 8 }");
}

// ChildChanged is called directly here. Child index 0 is the cleanup delay, so only that field is
// replaced in the returned record and the other five keep their values.
TEST_F(FurtherPolicyPropertyTest, DurabilityServiceChildChanged) {
  auto* row = Add(new DurabilityServiceProperty("ds", "ds", Service({9, 9}, 0, 1, 2, 3, 4)));
  wxVariant value = row->GetValue();
  wxVariant delay;
  delay << dds_Duration_t{1, 500};
  const wxVariant changed = row->ChildChanged(value, 0, delay);
  const auto& record = dds_DurabilityServiceQosPolicyRefFromVariant(changed);
  EXPECT_EQ(record.service_cleanup_delay.sec, 1);
  EXPECT_EQ(record.service_cleanup_delay.nanosec, 500u);
  EXPECT_EQ(record.history_kind, dds_KEEP_LAST_HISTORY_QOS);
  EXPECT_EQ(record.history_depth, 1);
  EXPECT_EQ(record.max_samples, 2);
  EXPECT_EQ(record.max_instances, 3);
  EXPECT_EQ(record.max_samples_per_instance, 4);

  wxVariant fresh = row->GetValue();
  wxVariant number(77L);
  // Index 6 is past the six children, so the returned record keeps depth 1 and per-instance 4.
  const auto& same =
      dds_DurabilityServiceQosPolicyRefFromVariant(row->ChildChanged(fresh, 6, number));
  EXPECT_EQ(same.history_depth, 1);
  EXPECT_EQ(same.max_samples_per_instance, 4);

  // Through the grid: the operator edits the "max instances" child.
  EXPECT_TRUE(Grid()->ChangePropertyValue(Row("ds.max instances"), wxVariant(-1L)));
  // ChangePropertyValue returns true when the grid accepts the value; the -1 must then be in the
  // parent record.
  EXPECT_EQ(dds_DurabilityServiceQosPolicyRefFromVariant(row->GetValue()).max_instances, -1);
  // The expected summary also carries the 1 s 500 ns delay from the first direct ChildChanged
  // call.
  EXPECT_EQ(Text(row),
            "{ service_cleanup_delay: { sec: 1, nanosec: 500 }, history_kind: KEEP_LAST, "
            "history_depth: 1, max_samples: 2, max_instances: LENGTH_UNLIMITED, "
            "max_samples_per_instance: 4 }");
  // The kind child takes the enum's number as a long; 1 stores KEEP_ALL.
  EXPECT_TRUE(Grid()->ChangePropertyValue(Row("ds.history kind"), wxVariant(1L)));
  EXPECT_EQ(dds_DurabilityServiceQosPolicyRefFromVariant(row->GetValue()).history_kind,
            dds_KEEP_ALL_HISTORY_QOS);
}

TEST_F(FurtherPolicyPropertyTest, ResourceLimits) {
  // The brace list follows the record's field order: max_samples, max_instances,
  // max_samples_per_instance.
  auto* row = Add(new ResourceLimitsProperty("rl", "rl", {100, -1, 10}));
  EXPECT_EQ(Text(row),
            "{ max_samples: 100, max_instances: LENGTH_UNLIMITED, max_samples_per_instance: 10 }");
  EXPECT_EQ(row->GetValue().GetType(), "dds_ResourceLimitsQosPolicy");
  const char* labels[] = {"max samples", "max instances", "max samples per instance"};
  ASSERT_EQ(row->GetChildCount(), 3u);
  for (unsigned int i = 0; i < 3; ++i) EXPECT_EQ(row->Item(i)->GetBaseName(), labels[i]);
  EXPECT_EQ(Text(Row("rl.max samples")), "100");
  EXPECT_EQ(Text(Row("rl.max instances")), "LENGTH_UNLIMITED");

  wxVariant value = row->GetValue();
  wxVariant seven(7L);
  // Index 2 is max_samples_per_instance, so only that field becomes 7.
  const auto& changed =
      dds_ResourceLimitsQosPolicyRefFromVariant(row->ChildChanged(value, 2, seven));
  EXPECT_EQ(changed.max_samples, 100);
  EXPECT_EQ(changed.max_instances, -1);
  EXPECT_EQ(changed.max_samples_per_instance, 7);

  wxVariant next;
  next << dds_ResourceLimitsQosPolicy{-2, 0, 1};
  row->SetValue(next);
  EXPECT_EQ(Text(row), "{ max_samples: -2, max_instances: 0, max_samples_per_instance: 1 }");
  EXPECT_EQ(Text(Row("rl.max samples")), "-2");

  // 4294967295 typed as a long into max samples is shown in the summary as LENGTH_UNLIMITED, like
  // -1.
  EXPECT_TRUE(Grid()->ChangePropertyValue(Row("rl.max samples"), wxVariant(4294967295L)));
  EXPECT_EQ(Text(row),
            "{ max_samples: LENGTH_UNLIMITED, max_instances: 0, max_samples_per_instance: 1 }");
}

// The boolean shows as True or False. The single child's base name keeps the field's underscores,
// unlike the spaced names of the other rows.
TEST_F(FurtherPolicyPropertyTest, EntityFactory) {
  auto* on = Add(new EntityFactoryProperty("on", "on", {true}));
  auto* off = Add(new EntityFactoryProperty("off", "off", {false}));
  EXPECT_EQ(Text(on), "{ autoenable_created_entities: True }");
  EXPECT_EQ(Text(off), "{ autoenable_created_entities: False }");
  EXPECT_EQ(on->GetValue().GetType(), "dds_EntityFactoryQosPolicy");
  ASSERT_EQ(on->GetChildCount(), 1u);
  EXPECT_EQ(on->Item(0)->GetBaseName(), "autoenable_created_entities");
  EXPECT_TRUE(Row("on.autoenable_created_entities")->GetValue().GetBool());

  // Editing the child of the "off" row turns the parent's field on and updates its summary.
  EXPECT_TRUE(Grid()->ChangePropertyValue(Row("off.autoenable_created_entities"), wxVariant(true)));
  EXPECT_EQ(Text(off), "{ autoenable_created_entities: True }");
  EXPECT_TRUE(
      dds_EntityFactoryQosPolicyRefFromVariant(off->GetValue()).autoenable_created_entities);
}

// All three rows offer a plain text editor, yet text typed into it never changes the summary.
TEST_F(FurtherPolicyPropertyTest, TypedTextIsRefused) {
  auto* limits = Add(new ResourceLimitsProperty("rl", "rl", {1, 2, 3}));
  auto* factory = Add(new EntityFactoryProperty("ef", "ef", {true}));
  auto* service = Add(new DurabilityServiceProperty("ds", "ds", Service({0, 0}, 0, 0, 0, 0, 0)));
  // Each pointer is cast to the base type so the braced list has one element type.
  for (wxPGProperty* row : {static_cast<wxPGProperty*>(limits), static_cast<wxPGProperty*>(factory),
                            static_cast<wxPGProperty*>(service)}) {
    const wxString before = Text(row);
    EXPECT_EQ(row->GetEditorClass(), wxPGEditor_TextCtrl);
    TypeIntoEditor(row, "{ }");
    EXPECT_EQ(Text(row), before);
  }
}

}  // namespace
