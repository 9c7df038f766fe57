/* Map rotation and the tour map shared by the map pages (offline.html and main.html).
 *
 * Rotation: Leaflet draws a north-up map. To turn it with the compass, the map element is made
 * large enough to cover its viewport at any angle and is turned as a whole with a CSS transform;
 * Leaflet keeps drawing an unrotated map inside it. Marker pictures that should stay upright carry
 * the class "tq-upright" and are turned back; only the picture inside a marker is turned, never
 * the element Leaflet positions, so its placement stays Leaflet's.
 *
 * Tour map: the functions the application calls (see TourMap.install) and the "js-frame:"
 * navigations the page makes back: "js-frame:<n>" when the visitor chooses point n,
 * "js-frame:show" to open the chosen point's contents, "js-frame:Around" for a point of another
 * tour and "js-frame:stopAudio" to silence the audio. Texts from the tour are always shown as text.
 */
(function (L) {
  'use strict';
  if (!L || !L.Map) {
    return;
  }

  function diagonal(element) {
    var w = element.clientWidth;
    var h = element.clientHeight;
    return Math.ceil(Math.sqrt(w * w + h * h));
  }

  L.Map.include({
    _tqBearing: 0,
    _tqViewport: null,

    // The map's container must sit alone in a viewport element that keeps the visible size.
    enableRotation: function () {
      var map = this;
      var viewport = this.getContainer().parentNode;
      viewport.style.overflow = 'hidden';
      // Only a viewport that is not positioned yet becomes the containing block; a stylesheet's
      // own placement (stretched with position: absolute, say) is kept.
      if (window.getComputedStyle(viewport).position === 'static') {
        viewport.style.position = 'relative';
      }
      this._tqViewport = viewport;
      // Controls belong to what the visitor sees: they neither turn nor sit off screen.
      if (this._controlContainer) {
        viewport.appendChild(this._controlContainer);
        // Tab reads them as a person does: those over the map's top (the silence button) before its
        // pins, those at its foot (the attribution) after them. Their stacking order, not their
        // place in the document, draws them over the map.
        var top = L.DomUtil.create('div', 'leaflet-control-container');
        top.appendChild(this._controlCorners.topleft);
        top.appendChild(this._controlCorners.topright);
        viewport.insertBefore(top, viewport.firstChild);
      }
      this._tqFit();
      this.on('layeradd', function (event) { map._tqApplyTo(event.layer); });
      window.addEventListener('resize', function () { map._tqFit(); });
      return this;
    },

    // Turns the map so that `degrees` (clockwise from north) points up.
    setBearing: function (degrees) {
      var value = Number(degrees);
      if (!isFinite(value)) {
        return this;
      }
      this._tqBearing = ((value % 360) + 360) % 360;
      this._tqApply();
      this.fire('rotate', { bearing: this._tqBearing });
      return this;
    },

    getBearing: function () {
      return this._tqBearing;
    },

    // The part of the map element the visitor sees: its viewport, centred in it.
    visibleSize: function () {
      var viewport = this._tqViewport;
      return viewport ? L.point(viewport.clientWidth, viewport.clientHeight) : this.getSize();
    },

    // fitBounds for what the visitor sees rather than for the whole enlarged element; the
    // paddings ([x, y]) are from the visible edges.
    fitVisible: function (bounds, paddingTopLeft, paddingBottomRight, maxZoom) {
      var size = this.getSize();
      var visible = this.visibleSize();
      var marginX = Math.max(0, (size.x - visible.x) / 2);
      var marginY = Math.max(0, (size.y - visible.y) / 2);
      return this.fitBounds(bounds, {
        paddingTopLeft: [marginX + paddingTopLeft[0], marginY + paddingTopLeft[1]],
        paddingBottomRight: [marginX + paddingBottomRight[0], marginY + paddingBottomRight[1]],
        maxZoom: maxZoom
      });
    },

    // Pans the map so that `element` (a callout), or every one of a list of elements (a callout,
    // its tip and its pin), lies inside the visible viewport, `margins` in from its edges; the top
    // wins when they cannot fit. The shift is measured on screen and turned into the map's own
    // axes, which the compass may have turned.
    panIntoSight: function (element, margins) {
      var viewport = this._tqViewport;
      var box = null;
      (Array.isArray(element) ? element : [element]).forEach(function (part) {
        if (!part) { return; }
        var r = part.getBoundingClientRect();
        box = box === null ? { left: r.left, top: r.top, right: r.right, bottom: r.bottom } : {
          left: Math.min(box.left, r.left), top: Math.min(box.top, r.top),
          right: Math.max(box.right, r.right), bottom: Math.max(box.bottom, r.bottom)
        };
      });
      if (!viewport || box === null) {
        return this;
      }
      var room = viewport.getBoundingClientRect();
      var dx = 0;
      var dy = 0;
      if (box.right > room.right - margins.right) { dx = box.right - (room.right - margins.right); }
      if (box.left - dx < room.left + margins.left) { dx = box.left - (room.left + margins.left); }
      if (box.bottom > room.bottom - margins.bottom) { dy = box.bottom - (room.bottom - margins.bottom); }
      if (box.top - dy < room.top + margins.top) { dy = box.top - (room.top + margins.top); }
      if (!dx && !dy) {
        return this;
      }
      var angle = this._tqBearing * Math.PI / 180;
      var x = dx * Math.cos(angle) - dy * Math.sin(angle);
      var y = dx * Math.sin(angle) + dy * Math.cos(angle);
      return this.panBy([Math.round(x), Math.round(y)], { animate: false });
    },

    _tqFit: function () {
      if (!this._tqViewport) {
        return;
      }
      var viewport = this._tqViewport;
      var size = diagonal(viewport);
      var style = this.getContainer().style;
      style.position = 'absolute';
      style.width = size + 'px';
      style.height = size + 'px';
      style.left = Math.round((viewport.clientWidth - size) / 2) + 'px';
      style.top = Math.round((viewport.clientHeight - size) / 2) + 'px';
      this.invalidateSize(false);
      this._tqApply();
    },

    // A layer just added: only its own pictures need turning, and none while the map is north-up
    // (a new picture has no turn of its own). Turning the whole map for each of hundreds of markers
    // would read every upright picture again each time.
    _tqApplyTo: function (layer) {
      if (!this._tqBearing) {
        return;
      }
      var element = layer && typeof layer.getElement === 'function' ? layer.getElement() : null;
      if (!element) {
        this._tqApply();
        return;
      }
      var upright = element.querySelectorAll('.tq-upright');
      for (var i = 0; i < upright.length; i++) {
        upright[i].style.transform = 'rotate(' + this._tqBearing + 'deg)';
      }
    },

    _tqApply: function () {
      var angle = this._tqBearing;
      this.getContainer().style.transform = angle ? 'rotate(' + (-angle) + 'deg)' : '';
      var upright = this.getContainer().querySelectorAll('.tq-upright');
      for (var i = 0; i < upright.length; i++) {
        upright[i].style.transform = angle ? 'rotate(' + angle + 'deg)' : '';
      }
    }
  });

  // ---- The tour map

  var TEXTS = {
    en: { show: 'See the contents', silence: 'Stop the audio', point: 'Point' },
    fr: { show: 'Voir le contenu', silence: "Couper l'audio", point: 'Point' },
    es: { show: 'Ver el contenido', silence: 'Detener el audio', point: 'Punto' }
  };

  var state = {
    map: null,
    tour: null,
    language: 'en',
    isIpad: false,
    maxZoom: 18,
    customMap: false,
    tiles: null,
    markers: [],
    pinNames: [],
    current: 0,
    tappedPoi: 0,
    tappedAround: 0,
    aroundMarkers: [],
    positionMarker: null,
    route: null,
    followDirection: false
  };

  function texts() {
    return TEXTS[state.language] || TEXTS.en;
  }

  function tell(address) {
    window.location.href = address;
  }

  function number(value) {
    if (value === null || value === undefined || value === '') { return null; }
    var parsed = typeof value === 'number' ? value : parseFloat(value);
    return isFinite(parsed) ? parsed : null;
  }

  function pointLatLng(poi) {
    var lat = number(poi && poi.lat);
    var lng = number(poi && poi['long']);
    if (lat === null || lng === null || Math.abs(lat) > 90 || Math.abs(lng) > 180) { return null; }
    return L.latLng(lat, lng);
  }

  function uprightIcon(picture, className, size, anchor) {
    return L.divIcon({
      className: 'tq-marker ' + className,
      html: '<img class="tq-upright" src="' + picture + '" alt="" style="width:' + size[0] + 'px;height:' +
        size[1] + 'px;transform-origin:' + anchor[0] + 'px ' + anchor[1] + 'px">',
      iconSize: size,
      iconAnchor: anchor,
      popupAnchor: [0, -anchor[1]]
    });
  }

  // A pin: its upright picture and the point's number in the tour (1 for the first point), with
  // its shadow in the map's shadow layer, under every pin, as Leaflet lays a marker's shadow. A
  // large tour has hundreds of pins: each is a copy of parts made once, rather than the same markup
  // parsed again for every pin.
  var pinParts = null;
  var pinShadow = null;
  var PinIcon = L.DivIcon.extend({
    createIcon: function (oldIcon) {
      var div = L.DivIcon.prototype.createIcon.call(this, oldIcon);
      if (pinParts === null) {
        pinParts = document.createElement('div');
        pinParts.innerHTML = '<img class="tq-upright" src="marker-icon.png" alt="">' +
          '<span class="tq-number tq-upright"></span>';
      }
      for (var part = pinParts.firstChild; part !== null; part = part.nextSibling) {
        div.appendChild(part.cloneNode(true));
      }
      div.lastChild.textContent = String(this.options.number);
      // Read as a button named by the point's number and name, as the native map's pins are.
      div.setAttribute('role', 'button');
      var name = state.pinNames[this.options.number - 1];
      div.setAttribute('aria-label', texts().point + ' ' + this.options.number + (name ? ', ' + name : ''));
      return div;
    },

    // The same for every pin: a pin made anew (another current point) keeps the one it has.
    createShadow: function (oldShadow) {
      if (oldShadow) { return oldShadow; }
      if (pinShadow === null) {
        pinShadow = document.createElement('img');
        pinShadow.className = 'leaflet-marker-shadow tq-shadow';
        pinShadow.src = 'marker-shadow.png';
        pinShadow.alt = '';
      }
      return pinShadow.cloneNode(false);
    }
  });

  function pinIcon(isCurrent, index) {
    return new PinIcon({
      className: 'tq-marker ' + (isCurrent ? 'tq-pin tq-current' : 'tq-pin'),
      html: false,
      number: index + 1,
      iconSize: [25, 41],
      iconAnchor: [12, 41],
      popupAnchor: [0, -41]
    });
  }

  function padding() {
    return state.isIpad ? 80 : 40;
  }

  // A phone turned on its side has the screen pull the map 47 points past its left edge (where a
  // notched phone has its sensor housing): whatever the page places at its left keeps clear of it.
  function hiddenLeft() {
    var viewport = state.map !== null ? state.map.getContainer().parentNode : document.body;
    return !state.isIpad && viewport.clientWidth > viewport.clientHeight ? 47 : 0;
  }

  // The screen's share and directions plate lies over the map's top (its bottom 54 points down),
  // beside the silence button; a pin stands 41 pixels tall above its place.
  var CONTROLS_BOTTOM = 62;
  var PIN_HEIGHT = 41;

  function fitPaddings() {
    var side = padding();
    return {
      topLeft: [side + hiddenLeft(), Math.max(side, CONTROLS_BOTTOM) + PIN_HEIGHT],
      bottomRight: [side, side]
    };
  }

  // A callout shows whole, with its tip and its pin, clear of the controls over the map's top, of
  // the attribution along its foot and of the hidden strip.
  function keepCalloutInSight(popup) {
    if (state.map === null || !popup || !popup.getElement()) { return; }
    var attribution = state.map.getContainer().parentNode.querySelector('.leaflet-control-attribution');
    var foot = attribution ? attribution.getBoundingClientRect().height : 0;
    var margins = { top: CONTROLS_BOTTOM, left: hiddenLeft() + 10, right: 10, bottom: foot + 10 };
    var place = function () {
      var callout = popup.getElement();
      state.map.panIntoSight([callout, callout.querySelector('.leaflet-popup-tip-container'), pinOf(popup)], margins);
    };
    var moving = state.map._panAnim && state.map._panAnim._inProgress;
    if (moving) {
      // Placed once the map has stopped, where its pin is then.
      state.map.once('moveend', function () {
        if (popup.isOpen()) { place(); }
      });
    } else {
      place();
    }
  }

  // A callout belongs to its pin: the keyboard reaches the callout's button right after the pin
  // (aria-owns), wherever Leaflet places the callout in the document.
  function pinOf(popup) {
    for (var i = 0; i < state.markers.length; i++) {
      if (state.markers[i] && state.markers[i].getPopup() === popup) { return state.markers[i].getElement(); }
    }
    return null;
  }

  function ownCallout(popup) {
    var pin = pinOf(popup);
    var callout = popup.getElement();
    if (pin && callout) {
      callout.id = 'tq-callout-' + L.stamp(popup);
      pin.setAttribute('aria-owns', callout.id);
    }
  }

  function disownCallout(popup) {
    var pin = pinOf(popup);
    if (pin) { pin.removeAttribute('aria-owns'); }
  }

  function placeControls() {
    if (state.map !== null) {
      state.map.getContainer().parentNode.classList.toggle('tq-left-hidden', hiddenLeft() > 0);
    }
  }

  // The popup of a point: its name as text and the button that opens its contents.
  function pointPopup(poi, index) {
    var box = document.createElement('div');
    box.className = 'tq-popup';
    var name = document.createElement('div');
    name.className = 'tq-name';
    name.textContent = (poi && poi.poi_name) || '';
    var show = document.createElement('button');
    show.className = 'tq-show';
    show.type = 'button';
    show.textContent = texts().show;
    L.DomEvent.on(show, 'click', function (event) {
      L.DomEvent.stop(event);
      state.tappedPoi = index;
      tell('js-frame:show');
    });
    box.appendChild(name);
    box.appendChild(show);
    return box;
  }

  function markCurrent(index) {
    state.current = index;
    state.markers.forEach(function (marker, i) {
      if (marker) { marker.setIcon(pinIcon(i === index, i)); }
    });
    // The new pictures start unturned.
    state.map._tqApply();
  }

  function drawPois(pois) {
    state.markers.forEach(function (marker) { if (marker) { state.map.removeLayer(marker); } });
    state.markers = [];
    state.pinNames = pois.map(function (poi) { return (poi && typeof poi.poi_name === 'string') ? poi.poi_name : ''; });
    pois.forEach(function (poi, index) {
      var where = pointLatLng(poi);
      if (where === null) {
        state.markers.push(null);
        return;
      }
      var marker = L.marker(where, { icon: pinIcon(index === state.current, index) }).addTo(state.map);
      // The popup's content is made when it opens: made up front for every point, it would cost
      // more than drawing the markers of a large tour.
      // Leaflet would pan the callout into the enlarged map element, not into what the visitor
      // sees: the page places it itself (keepCalloutInSight).
      marker.bindPopup(function () { return pointPopup(poi, index); }, { closeButton: false, autoPan: false });
      marker.on('click', function () {
        state.tappedPoi = index;
        markCurrent(index);
        tell('js-frame:' + index);
      });
      state.markers.push(marker);
    });
  }

  // The walk from point to point, in the tour's order, under the pins.
  function drawRoute(pois) {
    if (state.route !== null) { state.map.removeLayer(state.route); }
    var path = pois.map(pointLatLng).filter(function (where) { return where !== null; });
    state.route = L.polyline(path, { color: '#1f6fb2', weight: 5, opacity: 0.8, interactive: false })
      .addTo(state.map);
  }

  function pointBounds() {
    var bounds = L.latLngBounds([]);
    state.markers.forEach(function (marker) { if (marker) { bounds.extend(marker.getLatLng()); } });
    return bounds;
  }

  function customCentre() {
    var tour = state.tour || {};
    return pointLatLng({ lat: tour.customMapLat, 'long': tour.customMapLong });
  }

  function frame(low) {
    var centre = state.customMap ? customCentre() : null;
    if (centre !== null) {
      state.map.setView(centre, low);
      return;
    }
    var bounds = pointBounds();
    if (bounds.isValid()) {
      var paddings = fitPaddings();
      state.map.fitVisible(bounds, paddings.topLeft, paddings.bottomRight, state.maxZoom);
    } else {
      state.map.setView([0, 0], low);
    }
  }

  function silenceControl() {
    var Control = L.Control.extend({
      options: { position: 'topleft' },
      onAdd: function () {
        var button = L.DomUtil.create('button', 'tq-silence');
        button.type = 'button';
        button.title = texts().silence;
        button.setAttribute('aria-label', texts().silence);
        button.innerHTML = '<svg viewBox="0 0 24 24" width="20" height="20" aria-hidden="true">' +
          '<path d="M3 9h4l5-4v14l-5-4H3z" fill="#333"/>' +
          '<path d="M16 9l5 6M21 9l-5 6" stroke="#333" stroke-width="2"/></svg>';
        L.DomEvent.disableClickPropagation(button);
        L.DomEvent.on(button, 'click', function (event) {
          L.DomEvent.stop(event);
          tell('js-frame:stopAudio');
        });
        return button;
      }
    });
    return new Control();
  }

  // options: tour, language, isIpad, tileUrl, minZoom, maxZoom, errorTileUrl, subdomains, attribution,
  // drawRoute (the tiles do not carry the tour's route)
  function start(options) {
    state.tour = options.tour || {};
    state.language = options.language;
    state.isIpad = !!options.isIpad;
    state.customMap = state.tour.use_custom_map === '1';
    var low = number(options.minZoom);
    var high = number(options.maxZoom);
    if (low === null) { low = 1; }
    if (high === null || high < low) { high = Math.max(low, 18); }
    state.maxZoom = high;
    if (state.map === null) {
      // The map's own element is enlarged to turn: it takes no keyboard focus (its pins do).
      state.map = L.map('map', {
        zoomControl: false, attributionControl: !!options.attribution, minZoom: low, maxZoom: high, keyboard: false
      });
      state.map.enableRotation();
      silenceControl().addTo(state.map);
      state.map.on('popupopen', function (event) {
        ownCallout(event.popup);
        keepCalloutInSight(event.popup);
      });
      state.map.on('popupclose', function (event) { disownCallout(event.popup); });
      // A turn gives the map another frame: an open callout is brought whole into it again, as
      // after next and previous.
      window.addEventListener('resize', function () {
        placeControls();
        var shown = state.map._popup;
        if (shown && shown.isOpen()) { keepCalloutInSight(shown); }
      });
      if (options.attribution) { state.map.attributionControl.setPrefix(false); }
    }
    placeControls();
    if (state.tiles !== null) { state.map.removeLayer(state.tiles); }
    state.tiles = L.tileLayer(options.tileUrl, {
      minZoom: low, maxZoom: high, maxNativeZoom: high, subdomains: options.subdomains || 'abc',
      errorTileUrl: options.errorTileUrl, attribution: options.attribution || ''
    }).addTo(state.map);
    var pois = Array.isArray(state.tour.poi) ? state.tour.poi : [];
    drawPois(pois);
    if (options.drawRoute) {
      drawRoute(pois);
    } else if (state.route !== null) {
      state.map.removeLayer(state.route);
      state.route = null;
    }
    frame(low);
  }

  // ---- What the application calls

  function next(index) {
    if (state.map === null || number(index) === null) { return; }
    var i = Math.floor(number(index));
    if (i < 0 || i >= state.markers.length) { return; }
    // An open callout names the current point: it moves to the new one, or closes when that
    // point has no place on the map.
    var calloutOpen = state.markers.some(function (m) { return m && m.isPopupOpen(); });
    state.map.closePopup();
    markCurrent(i);
    var marker = state.markers[i];
    if (!marker) { return; }
    // With a callout open the map moves at once, so that the callout opens where the map stops
    // and can be brought whole into sight there.
    state.map.panTo(marker.getLatLng(), { animate: !calloutOpen });
    if (calloutOpen) { marker.openPopup(); }
  }

  function poiValue() { return state.tappedPoi; }
  function poiAroundValue() { return state.tappedAround; }

  function centerMap() {
    if (state.map !== null) { frame(state.map.getMinZoom()); }
  }

  function currentLocation(latitude, longitude) {
    if (state.map === null || number(latitude) === null || number(longitude) === null) { return; }
    var where = [number(latitude), number(longitude)];
    if (state.positionMarker === null) {
      state.positionMarker = L.marker(where, {
        icon: uprightIcon('position.png', 'tq-position', [24, 24], [12, 12]), interactive: false, keyboard: false,
        zIndexOffset: 1000
      }).addTo(state.map);
    } else {
      state.positionMarker.setLatLng(where);
    }
  }

  function removeCurrentLocation() {
    if (state.positionMarker !== null) {
      state.map.removeLayer(state.positionMarker);
      state.positionMarker = null;
    }
  }

  function panToLocation(latitude, longitude) {
    if (state.map !== null && number(latitude) !== null && number(longitude) !== null) {
      state.map.panTo([number(latitude), number(longitude)]);
    }
  }

  function mapFollowsDirection(enabled) {
    state.followDirection = enabled === true;
    if (!state.followDirection && state.map !== null) { state.map.setBearing(0); }
  }

  function deviceRotation(heading) {
    if (state.followDirection && state.map !== null) { state.map.setBearing(heading); }
  }

  function showAround(show, language, pois, isIpad) {
    if (state.map === null) { return; }
    state.aroundMarkers.forEach(function (marker) { state.map.removeLayer(marker); });
    state.aroundMarkers = [];
    var list = show === true && Array.isArray(pois) ? pois : [];
    list.forEach(function (poi, index) {
      var where = pointLatLng(poi);
      if (where === null) { return; }
      var marker = L.marker(where, {
        icon: uprightIcon('marker-icon.png', 'tq-around', [18, 30], [9, 30]),
        title: (poi && poi.poi_name) || ''
      }).addTo(state.map);
      marker.on('click', function () {
        state.tappedAround = index;
        tell('js-frame:Around');
      });
      state.aroundMarkers.push(marker);
    });
  }

  // For tests and the pages: what the map shows.
  function describe() {
    return {
      markers: state.markers.map(function (m) { return m ? m.getElement() : null; }),
      current: state.current,
      bearing: state.map ? state.map.getBearing() : 0,
      position: state.positionMarker ? state.positionMarker.getElement() : null,
      around: state.aroundMarkers.map(function (m) { return m.getElement(); }),
      route: state.route ? state.route.getLatLngs().map(function (p) { return [p.lat, p.lng]; }) : null,
      routeElement: state.route ? state.route.getElement() : null,
      map: state.map
    };
  }

  var STYLES = [
    '.tq-marker { background: none; border: none; }',
    '.tq-marker img { display: block; }',
    '.tq-pin .tq-upright { transform-origin: 12px 41px; }',
    '.tq-pin img { width: 25px; height: 41px; }',
    '.tq-shadow { width: 41px; height: 41px; margin: -41px 0 0 -12px; pointer-events: none; }',
    '.tq-current img { filter: hue-rotate(150deg) saturate(3); }',
    '.tq-number { position: absolute; left: 6px; top: 5px; width: 13px; height: 13px; border-radius: 7px; ' +
      'background: #fff; text-align: center; pointer-events: none; font: 700 10px/13px sans-serif; color: #1d3557; }',
    '.tq-around img { filter: hue-rotate(260deg); opacity: 0.9; }',
    '.tq-popup { font: 14px sans-serif; text-align: center; }',
    '.tq-name { font-weight: 600; margin-bottom: 6px; }',
    '.tq-show { font: 600 14px sans-serif; padding: 6px 12px; border: none; border-radius: 4px; background: #1f6fb2; color: #fff; }',
    '.tq-left-hidden .leaflet-left { left: 47px; }',
    '.tq-silence { width: 36px; height: 36px; border: none; border-radius: 4px; background: #fff; box-shadow: 0 1px 4px rgba(0,0,0,.35); padding: 8px; }',
    // The keyboard's focus: a white ring inside a blue one, seen on blue pins and buttons as on the map.
    '.tq-marker:focus-visible, .tq-show:focus-visible, .tq-silence:focus-visible { outline: 3px solid #fff !important; ' +
      'outline-offset: 0; box-shadow: 0 0 0 6px #007aff; }'
  ].join('\n');

  // Defines the functions the application calls as globals of the page, and the map's styles.
  function install(target) {
    var style = document.createElement('style');
    style.textContent = STYLES;
    document.head.appendChild(style);
    target.next = next;
    target.poiValue = poiValue;
    target.poiAroundValue = poiAroundValue;
    target.centerMap = centerMap;
    target.currentLocation = currentLocation;
    target.removeCurrentLocation = removeCurrentLocation;
    target.panToLocation = panToLocation;
    target.mapFollowsDirection = mapFollowsDirection;
    target.deviceRotation = deviceRotation;
    target.showAround = showAround;
  }

  window.TourMap = { start: start, install: install, describe: describe, number: number };
})(window.L);
