// Every built routine of the sound-driver library is bound: nothing in the
// program calls them, so the guest-to-host map is their only way in.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "game/sosdriver/sosdriver_bindings.h"
#include "tests/game/support/binding_checks.h"
#include "tests/support/guest_machine_test.h"

namespace {

// The check needs no loaded segments or out variables, so the fixture builds on the plain guest
// machine rather than on SosDriverTest.
class SosDriverBindings : public GuestMachineTest {};

// Two checks work together here. The first goes from the list to the map and finds listed routines
// that have no binding; the second compares counts and catches a binding that was added without
// being listed.
TEST_F(SosDriverBindings, EveryBuiltRoutineIsBound) {
  // The list is kept by hand and holds 69 routines, each once. A new binding in the library needs
  // its entry here as well, and a repeated entry would raise the count to 70 and fail the size
  // check even with every routine bound.
  const GameFn functions[] = {
      GameFn::sos_sample_api_begin,
      GameFn::sos_get_driver_word,
      GameFn::sos_set_setting_a,
      GameFn::sos_get_setting_a,
      GameFn::sos_set_setting_b,
      GameFn::sos_get_setting_b,
      GameFn::sos_get_setting_c,
      GameFn::sos_get_setting_e,
      GameFn::sos_set_setting_f,
      GameFn::sos_get_setting_f,
      GameFn::sos_set_setting_d,
      GameFn::sos_get_setting_d,
      GameFn::sos_get_sample_id,
      GameFn::sos_find_sample_by_id,
      GameFn::sos_sample_api_end,
      GameFn::sos_sample_is_active,
      GameFn::sos_fill_sample_row,
      GameFn::sos_table_entry,
      GameFn::dpmi_alloc_block,
      GameFn::dpmi_free_block,
      GameFn::dpmi_code_alias,
      GameFn::dpmi_alloc_dos_linear,
      GameFn::dpmi_free_dos,
      GameFn::check_windows_31,
      GameFn::vds_disable_dma_remap,
      GameFn::vds_enable_dma_remap,
      GameFn::dpmi_largest_free_block,
      GameFn::query_windows_mode,
      GameFn::dpmi_alloc_dos,
      GameFn::dpmi_free_dos_block,
      GameFn::vds_request_buffer,
      GameFn::vds_release_buffer,
      GameFn::dpmi_map_physical_selector,
      GameFn::dpmi_free_selector,
      GameFn::alloc_dma_buffer,
      GameFn::vds_alloc_dma_buffer,
      GameFn::free_dma_buffer,
      GameFn::sos_load_driver,
      GameFn::sos_unload_driver,
      GameFn::sos_load_aux_driver,
      GameFn::sos_unload_aux_driver,
      GameFn::sos_return_zero,
      GameFn::sos_count_active_samples,
      GameFn::sos_set_driver_value,
      GameFn::sos_driver_copy_record_8,
      GameFn::sos_driver_get_caps_8,
      GameFn::sos_driver_call_5,
      GameFn::sos_driver_detect,
      GameFn::sos_driver_query_settings,
      GameFn::sos_driver_get_caps,
      GameFn::sos_driver_verify_settings,
      GameFn::sos_driver_call_1,
      GameFn::sos_driver_call_10,
      GameFn::sos_driver_call_0_ext,
      GameFn::sos_driver_call_4_ext,
      GameFn::sos_driver_call_2_ext,
      GameFn::sos_driver_call_3_bx8,
      GameFn::sos_driver_get_env_tables,
      GameFn::sos_driver_env_name,
      GameFn::sos_driver_set_env_value,
      GameFn::sos_driver_link,
      GameFn::sos_detect_open,
      GameFn::sos_detect_close,
      GameFn::sos_detect_find_hardware,
      GameFn::sos_detect_get_caps,
      GameFn::sos_detect_find_first,
      GameFn::sos_detect_find_next,
      GameFn::sos_detect_get_settings,
      GameFn::sos_detect_verify_settings,
  };
  // The helper answers names, so comparing with an empty list makes a failure print which routines
  // are unbound, where a plain true or false would not.
  EXPECT_EQ(unbound_game_functions(functions), std::vector<std::string>{});
  // With 69 entries listed, a table of 70 bindings fails here although the check above still
  // passes.
  EXPECT_EQ(sosdriver_bindings().size(), std::size(functions));
}

}  // namespace
