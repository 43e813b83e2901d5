// The style sheet's small shadow (shadow and shadow-sm: 0 1px 3px 0 and 0 1px
// 2px -1px, both black at a tenth), drawn once into a picture that boxes wear
// instead (app.css, drawn-shadow-sm and drawn-shadow-lg). The web view blurs
// every box shadow anew whenever it paints any part of its box: with three
// hundred keyword tiles that kept it painting for a good part of a second
// after the list was shown, and following a link in that time held the window
// until it was done; on Home, whose panels are painted again after every
// stored span, blurring their shadows was nearly all of the painting. A
// picture is only copied.
export const SMALL_SHADOW = {
  color: '#0000001a',
  layers: [
    { y: 1, blur: 3, spread: 0 },
    { y: 1, blur: 2, spread: -1 },
  ],
  // The corner radius of the boxes that wear it (rounded-md).
  radius: 6,
  // How far the shadow reaches past the box, and the size of the picture's
  // corners (the style sheet's border-image slice), in CSS pixels.
  margin: 4,
  slice: 14,
};

// The same shadow round the panels (rounded-lg).
export const PANEL_SHADOW = { ...SMALL_SHADOW, radius: 8 };

// Draws `shadow` around a box in a picture of (2 * slice + 2) CSS pixels a
// side at `scale` picture pixels each (two: sharp on double-density
// screens too); answers the canvas. Inside the box the picture is clear, as
// a box shadow is never drawn under its box.
export function drawShadow(document, shadow = SMALL_SHADOW, scale = 2) {
  const size = 2 * shadow.slice + 2;
  const canvas = document.createElement('canvas');
  canvas.width = canvas.height = size * scale;
  const context = canvas.getContext('2d');
  const box = size - 2 * shadow.margin;
  // Each layer is the box grown by its spread, drawn far to the left with
  // its shadow cast back onto the picture, so only the shadow lands.
  const away = size * 4;
  for (const { y, blur, spread } of shadow.layers) {
    context.save();
    context.shadowColor = shadow.color;
    context.shadowBlur = blur * scale;
    context.shadowOffsetX = away * scale;
    context.shadowOffsetY = y * scale;
    context.scale(scale, scale);
    context.beginPath();
    const side = box + 2 * spread;
    context.roundRect(shadow.margin - spread - away, shadow.margin - spread, side, side, Math.max(0, shadow.radius + spread));
    context.fill();
    context.restore();
  }
  context.globalCompositeOperation = 'destination-out';
  context.scale(scale, scale);
  context.beginPath();
  context.roundRect(shadow.margin, shadow.margin, box, box, shadow.radius);
  context.fill();
  return canvas;
}

// Puts the pictures where the style sheet looks for them: `root`'s
// --drawn-shadow-sm and --drawn-shadow-lg.
export function provideDrawnShadow(root) {
  for (const [name, shadow] of [
    ['--drawn-shadow-sm', SMALL_SHADOW],
    ['--drawn-shadow-lg', PANEL_SHADOW],
  ])
    root.style.setProperty(name, `url("${drawShadow(root.ownerDocument, shadow).toDataURL('image/png')}")`);
}
