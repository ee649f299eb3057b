#include "rheology/viscosity_slots.hpp"

#include "base/fatal.hpp"
#include "parallel/field_layout.hpp"
#include "state/settings_writer.hpp"
#include "state/viscostuff.hpp"

namespace orv {

void set_viscosity_slots() {
  viscostuff_t& v = writable(viscostuff);
  if (v.aniso_visc_normal && !v.aniso_visc_shear) v.aniso_visc_normal = false;
  v.exx = 1;
  v.exy = 2;
  v.exz = 3;
  if (!v.aniso_visc_shear) {
    // isotropic: one normal value and one value per edge kind
    v.eyx = 2;
    v.eyy = 1;
    v.eyz = 4;
    v.ezx = 3;
    v.ezy = 4;
    v.ezz = 1;
    v.exmom = 5;
  } else if (!v.aniso_visc_normal) {
    // separate shear viscosities for each momentum equation
    v.eyx = 4;
    v.eyy = 1;
    v.eyz = 5;
    v.ezx = 6;
    v.ezy = 7;
    v.ezz = 1;
    v.exmom = 8;
  } else {
    // and separate normal viscosities
    v.eyx = 4;
    v.eyy = 5;
    v.eyz = 6;
    v.ezx = 7;
    v.ezy = 8;
    v.ezz = 9;
    v.exmom = 10;
  }
  v.eymom = v.exmom + 1;
  v.ezmom = v.exmom + 2;
  v.econt = v.exmom + 3;
  const bool share = v.diffusion_creep && (v.dislocation_creep || v.plasticity);
  v.eratio = share ? v.econt + 1 : 0;
  v.nviscpoints = share ? v.eratio : v.econt;

  v.ett = v.exx;
  v.etp = v.exy;
  v.etr = v.exz;
  v.ept = v.eyx;
  v.epp = v.eyy;
  v.epr = v.eyz;
  v.ert = v.ezx;
  v.erp = v.ezy;
  v.err = v.ezz;
  v.etmom = v.exmom;
  v.epmom = v.eymom;
  v.ermom = v.ezmom;
}

std::array<Range, 5> visc_field_bounds(int nx, int ny, int nz, int nb) {
  return halo_layout(nx, ny, nz, nb, 0, viscostuff.nviscpoints);
}

std::array<Range, 5> tensor_field_bounds(int nx, int ny, int nz, int nb) { return halo_layout(nx, ny, nz, nb, 0, 9); }

}  // namespace orv
