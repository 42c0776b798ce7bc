#pragma once
// Fifty well-known formulas from physics, analysis, probability and linear algebra, in the
// forms textbooks print them, written as people type them in Markdown.

#include <string_view>

namespace wren::math::testing {

struct NamedFormula {
  std::string_view name;
  std::string_view latex;
};

inline constexpr NamedFormula kRealWorldFormulas[] = {
    {"Euler's identity", R"(e^{i\pi} + 1 = 0)"},
    {"Gaussian integral", R"(\int_{-\infty}^{\infty} e^{-x^2}\,dx = \sqrt{\pi})"},
    {"Quadratic formula", R"(x = \frac{-b \pm \sqrt{b^2 - 4ac}}{2a})"},
    {"Binomial theorem", R"((x+y)^n = \sum_{k=0}^{n} \binom{n}{k} x^{n-k} y^{k})"},
    {"Pythagorean theorem", R"(a^2 + b^2 = c^2)"},
    {"Bayes' theorem", R"(P(A \mid B) = \frac{P(B \mid A)\,P(A)}{P(B)})"},
    {"Cauchy-Schwarz inequality",
     R"(\left( \sum_{k=1}^n a_k b_k \right)^2 \leq \left( \sum_{k=1}^n a_k^2 \right) \left( \sum_{k=1}^n b_k^2 \right))"},
    {"Taylor series", R"(f(x) = \sum_{n=0}^{\infty} \frac{f^{(n)}(a)}{n!} (x-a)^n)"},
    {"Fourier transform", R"(\hat{f}(\xi) = \int_{-\infty}^{\infty} f(x)\, e^{-2\pi i x \xi}\,dx)"},
    {"Maxwell's equations", R"(\begin{aligned}
\nabla \cdot \mathbf{E} &= \frac{\rho}{\varepsilon_0} \\
\nabla \cdot \mathbf{B} &= 0 \\
\nabla \times \mathbf{E} &= -\frac{\partial \mathbf{B}}{\partial t} \\
\nabla \times \mathbf{B} &= \mu_0 \mathbf{J} + \mu_0 \varepsilon_0 \frac{\partial \mathbf{E}}{\partial t}
\end{aligned})"},
    {"Schroedinger equation",
     R"(i\hbar \frac{\partial}{\partial t} \Psi(\mathbf{r},t) = \left[ -\frac{\hbar^2}{2m}\nabla^2 + V(\mathbf{r},t) \right] \Psi(\mathbf{r},t))"},
    {"Navier-Stokes equations",
     R"(\rho \left( \frac{\partial \mathbf{u}}{\partial t} + (\mathbf{u} \cdot \nabla) \mathbf{u} \right) = -\nabla p + \mu \nabla^2 \mathbf{u} + \mathbf{f})"},
    {"Black-Scholes equation",
     R"(\frac{\partial V}{\partial t} + \frac{1}{2}\sigma^2 S^2 \frac{\partial^2 V}{\partial S^2} + rS\frac{\partial V}{\partial S} - rV = 0)"},
    {"Stirling's approximation", R"(n! \sim \sqrt{2\pi n}\left(\frac{n}{e}\right)^n)"},
    {"Riemann zeta function",
     R"(\zeta(s) = \sum_{n=1}^{\infty} \frac{1}{n^s} = \prod_{p \text{ prime}} \frac{1}{1 - p^{-s}})"},
    {"Normal distribution",
     R"(f(x) = \frac{1}{\sigma\sqrt{2\pi}} \exp\left( -\frac{(x-\mu)^2}{2\sigma^2} \right))"},
    {"2x2 determinant", R"(\det\begin{pmatrix} a & b \\ c & d \end{pmatrix} = ad - bc)"},
    {"Einstein field equations",
     R"(R_{\mu\nu} - \frac{1}{2} R\, g_{\mu\nu} + \Lambda g_{\mu\nu} = \frac{8\pi G}{c^4} T_{\mu\nu})"},
    {"Mass-energy equivalence", R"(E = mc^2)"},
    {"Euler's formula", R"(e^{i\theta} = \cos\theta + i\sin\theta)"},
    {"Derivative", R"(f'(x) = \lim_{h \to 0} \frac{f(x+h) - f(x)}{h})"},
    {"Fundamental theorem of calculus", R"(\int_a^b f'(x)\,dx = f(b) - f(a))"},
    {"Geometric series", R"(\sum_{n=0}^{\infty} r^n = \frac{1}{1-r}, \quad |r| < 1)"},
    {"Basel problem", R"(\sum_{n=1}^{\infty} \frac{1}{n^2} = \frac{\pi^2}{6})"},
    {"Divergence theorem",
     R"(\iiint_V (\nabla \cdot \mathbf{F})\,dV = \oiint_{\partial V} \mathbf{F} \cdot d\mathbf{S})"},
    {"Stokes' theorem",
     R"(\oint_{\partial \Sigma} \mathbf{F} \cdot d\mathbf{r} = \iint_{\Sigma} (\nabla \times \mathbf{F}) \cdot d\mathbf{S})"},
    {"Cauchy's integral formula", R"(f(a) = \frac{1}{2\pi i} \oint_\gamma \frac{f(z)}{z-a}\,dz)"},
    {"Heat equation", R"(\frac{\partial u}{\partial t} = \alpha \nabla^2 u)"},
    {"Wave equation",
     R"(\frac{\partial^2 u}{\partial t^2} = c^2 \frac{\partial^2 u}{\partial x^2})"},
    {"Gamma function", R"(\Gamma(z) = \int_0^\infty t^{z-1} e^{-t}\,dt)"},
    {"Central limit theorem",
     R"(\sqrt{n}\left(\bar{X}_n - \mu\right) \xrightarrow{d} \mathcal{N}(0, \sigma^2))"},
    {"Variance",
     R"(\operatorname{Var}(X) = \mathbb{E}\left[X^2\right] - \left(\mathbb{E}[X]\right)^2)"},
    {"Shannon entropy", R"(H(X) = -\sum_{i=1}^{n} p(x_i) \log_2 p(x_i))"},
    {"Absolute value",
     R"(|x| = \begin{cases} x & \text{if } x \geq 0 \\ -x & \text{if } x < 0 \end{cases})"},
    {"Inverse of a 2x2 matrix",
     R"(A^{-1} = \frac{1}{ad-bc} \begin{bmatrix} d & -b \\ -c & a \end{bmatrix})"},
    {"Jacobian determinant",
     R"(J = \begin{vmatrix} \frac{\partial x}{\partial u} & \frac{\partial x}{\partial v} \\ \frac{\partial y}{\partial u} & \frac{\partial y}{\partial v} \end{vmatrix})"},
    {"Golden ratio",
     R"(\varphi = \frac{1 + \sqrt{5}}{2} = 1 + \cfrac{1}{1 + \cfrac{1}{1 + \cdots}})"},
    {"Lorentz factor", R"(\gamma = \frac{1}{\sqrt{1 - \frac{v^2}{c^2}}})"},
    {"Planck's law", R"(B_\nu(T) = \frac{2h\nu^3}{c^2} \frac{1}{e^{h\nu / k_B T} - 1})"},
    {"Newton's law of gravitation", R"(F = G\frac{m_1 m_2}{r^2})"},
    {"Law of cosines", R"(c^2 = a^2 + b^2 - 2ab\cos\gamma)"},
    {"Rational numbers",
     R"(\mathbb{Q} = \left\{ \frac{p}{q} \;\middle|\; p, q \in \mathbb{Z},\ q \neq 0 \right\})"},
    {"Euler's number", R"(e = \lim_{n \to \infty} \left(1 + \frac{1}{n}\right)^n)"},
    {"De Morgan's law", R"(\overline{A \cup B} = \overline{A} \cap \overline{B})"},
    {"Triangle inequality", R"(\|x + y\| \leq \|x\| + \|y\|)"},
    {"Fermat's little theorem", R"(a^{p} \equiv a \pmod{p})"},
    {"Laplace transform", R"(\mathcal{L}\{f\}(s) = \int_0^\infty f(t)\,e^{-st}\,dt)"},
    {"Euler-Lagrange equation",
     R"(\frac{d}{dt}\frac{\partial L}{\partial \dot{q}_i} - \frac{\partial L}{\partial q_i} = 0)"},
    {"Arithmetic series",
     R"(\underbrace{1 + 2 + \cdots + n}_{n \text{ terms}} = \frac{n(n+1)}{2})"},
    {"Binomial coefficient", R"(\binom{n}{k} = \frac{n!}{k!\,(n-k)!})"},
};

}  // namespace wren::math::testing
