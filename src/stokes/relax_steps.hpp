// The smoother steps and residual forms of the built-in relaxation kernels,
// as the rows of the kernel table name them (stokes/relax_kernels.cpp).
#pragma once

#include "stokes/relax_kernels.hpp"

namespace orv {

// Steps (relax_all.cpp): z momentum, continuity, y and x momentum on the fly
// ("classic"); the three momentum equations together, then continuity
// ("xyz..."); the classic order on the stored stencils ("stencil..."); the
// cell-wise coupled smoother ("cell..."); the dense direct solution of the
// whole level ("direct...").
void relax_step_classic(const View5& u, const CView4& rho, const CView5& eta, const CView5& rhs, const CStencil& a,
                        double dt, const geominfo& g, int nx, int ny, int nz, int nb, Norms4& rrms, Norms4& rmax,
                        const RelaxForm& form, const RelaxFactors& factors, StokesScratch& scratch,
                        CellSmoother& cell, bool reduce);
void relax_step_xyz(const View5& u, const CView4& rho, const CView5& eta, const CView5& rhs, const CStencil& a,
                    double dt, const geominfo& g, int nx, int ny, int nz, int nb, Norms4& rrms, Norms4& rmax,
                    const RelaxForm& form, const RelaxFactors& factors, StokesScratch& scratch, CellSmoother& cell,
                    bool reduce);
void relax_step_stencil(const View5& u, const CView4& rho, const CView5& eta, const CView5& rhs, const CStencil& a,
                        double dt, const geominfo& g, int nx, int ny, int nz, int nb, Norms4& rrms, Norms4& rmax,
                        const RelaxForm& form, const RelaxFactors& factors, StokesScratch& scratch,
                        CellSmoother& cell, bool reduce);
void relax_step_cell(const View5& u, const CView4& rho, const CView5& eta, const CView5& rhs, const CStencil& a,
                     double dt, const geominfo& g, int nx, int ny, int nz, int nb, Norms4& rrms, Norms4& rmax,
                     const RelaxForm& form, const RelaxFactors& factors, StokesScratch& scratch, CellSmoother& cell,
                     bool reduce);
void relax_step_direct(const View5& u, const CView4& rho, const CView5& eta, const CView5& rhs, const CStencil& a,
                       double dt, const geominfo& g, int nx, int ny, int nz, int nb, Norms4& rrms, Norms4& rmax,
                       const RelaxForm& form, const RelaxFactors& factors, StokesScratch& scratch,
                       CellSmoother& cell, bool reduce);

// Residual forms (residuals.cpp): the classic on-the-fly form; the
// stress-tensor or Cartesian on-the-fly ("xyzNO") momentum forms of the
// "xyz" kernels with continuity on the fly.
void classic_residual_form(const CView5& u, const CView4& rho, const CView5& eta, const CView5& rhs,
                           const geominfo& g, int nx, int ny, int nz, int nb, const View5& res, Norms4& rrms,
                           Norms4& rmax, const RelaxForm& form, StokesScratch& scratch);
void xyz_residual_form(const CView5& u, const CView4& rho, const CView5& eta, const CView5& rhs, const geominfo& g,
                       int nx, int ny, int nz, int nb, const View5& res, Norms4& rrms, Norms4& rmax,
                       const RelaxForm& form, StokesScratch& scratch);

}  // namespace orv
